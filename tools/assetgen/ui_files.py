"""Expands the screen descriptions of art/ui/screens into UI files and checks them against the pictures."""
import copy
import glob
import json
import math
import os

from PIL import Image

from lang_texts import base_text, has_chinese, lookup

TYPES = {"panel", "button", "image", "label", "atlaslabel", "progressbar", "slider", "scrollview", "textfield",
         "checkbox"}
PICTURE_KEYS = ("normal", "pressed", "disabled", "picture", "backgroundImage", "bar", "progress", "thumb",
                "thumbPressed", "box", "boxPressed", "boxDisabled", "tick", "tickDisabled")
MAIN_PICTURE = {"button": "normal", "image": "picture", "progressbar": "picture", "slider": "bar", "checkbox": "box"}
MIN_TOUCH = 64       # points: the smallest button a finger hits reliably
MIN_FONT = 20        # points: the smallest text that reads on a phone


class UiError(Exception):
    """A broken screen description: the message names the file, the widget and the fault."""


_NARROW = set(",.!:;'|il")


def text_width(text, font_size):
    """Rough width of one line: CJK and full-width signs are square, thin Latin signs a third, the rest about half."""
    w = 0.0
    for ch in text:
        w += font_size if ord(ch) >= 0x2e80 else font_size * (0.34 if ch in _NARROW else 0.58)
    return w


def _merge(base, over):
    out = copy.deepcopy(base)
    for k, v in over.items():
        if isinstance(v, dict) and isinstance(out.get(k), dict):
            out[k] = _merge(out[k], v)
        else:
            out[k] = copy.deepcopy(v)
    return out


class _Checker:
    def __init__(self, source, sizes, search):
        self.source = source
        self.sizes = sizes
        self.search = search

    def fail(self, where, what):
        raise UiError(f"{self.source}: {where}: {what}")

    def picture_size(self, pic, where):
        if isinstance(pic, dict):
            if "frame" in pic:
                self.fail(where, "sheet frames are not used by these screens; name the file")
            pic = pic.get("file", "")
        if not pic:
            return None
        if pic in self.sizes:
            return self.sizes[pic]
        for d in self.search:
            path = os.path.join(d, pic)
            if os.path.isfile(path):
                with Image.open(path) as im:
                    self.sizes[pic] = im.size
                return im.size
        self.fail(where, f"picture '{pic}' is made by no generator")

    def widget_size(self, w, where):
        t = w["type"]
        for key in PICTURE_KEYS:
            if key in w:
                self.picture_size(w[key], f"{where}.{key}")
        if "size" in w:
            return tuple(w["size"])
        if t == "atlaslabel":
            self.picture_size(w["atlas"], f"{where}.atlas")
            return (len(w.get("string", "")) * w["cellWidth"], w["cellHeight"])
        if t == "label":
            if "area" in w:
                return tuple(w["area"])
            fs = w.get("fontSize", 20)
            return (text_width(w.get("text", ""), fs), fs * 1.3)
        if t in MAIN_PICTURE:
            s = self.picture_size(w.get(MAIN_PICTURE[t], ""), where)
            return s or (0, 0)
        return (0, 0)

    def check(self, w, where, matrix, safe, boxes, parent_size=None):
        t = w.get("type")
        if t not in TYPES:
            self.fail(where, f"unknown type '{t}'")
        size = self.widget_size(w, where)
        name = w.get("name", "")
        sx, sy = w.get("scale", [1, 1])
        if t == "button" and size[1] * sy < MIN_TOUCH:
            self.fail(where, f"button '{name}' is {size[1] * sy:g} points tall, fingers need {MIN_TOUCH}")
        for key, fs in (("fontSize", w.get("fontSize")), ("title.fontSize", w.get("title", {}).get("fontSize"))):
            if fs is not None and fs < MIN_FONT:
                self.fail(where, f"'{name}' {key} {fs} is below {MIN_FONT} points")
        if t == "button" and "title" in w:
            title = w["title"]
            fs = title.get("fontSize", 20)
            if text_width(title.get("text", ""), fs) > size[0] * 0.86:
                self.fail(where, f"title of '{name}' does not fit its button")
        room = w.get("_room")
        if t == "label" and "area" in w and w.get("text", "").strip():
            # The text a file gives a label must fit as well as the texts the game writes into it.
            room = [w["text"]] + ([room] if isinstance(room, str) else list(room or []))
        if room is not None and t == "atlaslabel":
            # A digit label must keep its longest number on its plate and on the screen.
            longest = max(([room] if isinstance(room, str) else room), key=len)
            w = dict(w, string=longest)
            size = self.widget_size(w, where)
            if parent_size:
                ax, ay = w.get("anchor", [0.5, 0.5])
                px, py = w.get("position", [0, 0])
                x0, y0 = px - ax * size[0], py - ay * size[1]
                if x0 < -0.5 or y0 < -0.5 or x0 + size[0] > parent_size[0] + 0.5 or y0 + size[1] > parent_size[1] + 0.5:
                    self.fail(where, f"'{name}' showing '{longest}' runs off its parent")
        elif room is not None:
            if t != "label" or "area" not in w:
                self.fail(where, f"'{name}' names texts to make room for but is not a label with an area")
            fs = w.get("fontSize", 20)
            for text in ([room] if isinstance(room, str) else room):
                # A text wider than the area wraps; a wrapped line may end up to one sign short.
                width = text_width(text, fs)
                lines = 1 if width <= w["area"][0] else math.ceil(width / max(1.0, w["area"][0] - fs))
                if lines * fs * 1.2 > w["area"][1]:
                    self.fail(where, f"'{name}' has no room for '{text}' at {fs} points")
        # This widget's content space to the root's.
        ax, ay = w.get("anchor", [0, 0] if t in ("panel", "scrollview") else [0.5, 0.5])
        px, py = w.get("position", [0, 0])
        r = math.radians(w.get("rotation", 0))
        c, s = math.cos(r), math.sin(r)
        ox, oy = -ax * size[0], -ay * size[1]

        def local(x, y):
            x, y = (x + ox) * sx, (y + oy) * sy
            return px + x * c + y * s, py - x * s + y * c

        def world(x, y):
            return matrix(*local(x, y))

        corners = [world(0, 0), world(size[0], 0), world(0, size[1]), world(size[0], size[1])]
        box = (min(p[0] for p in corners), min(p[1] for p in corners),
               max(p[0] for p in corners), max(p[1] for p in corners))
        if not w.get("_free") and size != (0, 0):
            if box[0] < safe[0] - 0.5 or box[1] < safe[1] - 0.5 or box[2] > safe[2] + 0.5 or box[3] > safe[3] + 0.5:
                self.fail(where, f"'{name}' spans ({box[0]:.0f}, {box[1]:.0f})-({box[2]:.0f}, {box[3]:.0f}), "
                                 f"outside the safe area {safe}")
        if t in ("button", "checkbox", "slider") and w.get("touchEnabled", True) and w.get("visible", True):
            for other, obox in boxes:
                if box[0] < obox[2] and obox[0] < box[2] and box[1] < obox[3] and obox[1] < box[3]:
                    self.fail(where, f"'{name}' overlaps the touch area of '{other}'")
            boxes.append((name, box))
        if t != "scrollview":
            for i, child in enumerate(w.get("children", [])):
                bounds = size if t != "panel" or "size" in w else None
                self.check(child, f"{where}.children[{i}]", world, safe, boxes, bounds)


def localized(w, shown, language=None):
    """A copy of the widget tree as one language shows it: texts, titles, placeholders and the texts made
    room for through shown(text), and each widget's "_<language>" changes (a place or an area for longer
    words) merged in."""
    out = {k: copy.deepcopy(v) for k, v in w.items() if k != "children"}
    if language and isinstance(w.get("_" + language), dict):
        out = _merge(out, w["_" + language])
    for key in ("text", "placeholder"):
        if isinstance(out.get(key), str):
            out[key] = shown(out[key])
    if isinstance(out.get("title"), dict) and isinstance(out["title"].get("text"), str):
        out["title"]["text"] = shown(out["title"]["text"])
    room = out.get("_room")
    if isinstance(room, str):
        out["_room"] = shown(room)
    elif isinstance(room, list):
        out["_room"] = [shown(t) if isinstance(t, str) else t for t in room]
    if w.get("children"):
        out["children"] = [localized(c, shown, language) for c in w["children"]]
    return out


def has_changes_for(w, language):
    """Whether a widget of the tree carries "_<language>" changes (the language then gets its own file)."""
    changes = w.get("_" + language)
    # Hints for the checks alone (such as the texts to make room for) change nothing the game loads.
    if isinstance(changes, dict) and any(not k.startswith("_") for k in changes):
        return True
    return any(has_changes_for(c, language) for c in w.get("children", []))


def _layout_only(w, language):
    """The tree with the language's changes merged, texts left as the game's own (the game translates them)."""
    return localized(w, lambda t: t, language)


class ScreenBuilder:
    """Style expansion, checks and output for every description under art/ui/screens."""

    def __init__(self, ui_root, sizes, search, tables=None):
        self.ui_root = ui_root
        self.sizes = sizes
        self.search = search
        self.tables = tables or {}
        with open(os.path.join(ui_root, "styles.json"), encoding="utf-8") as f:
            self.styles = {k: v for k, v in json.load(f).items() if not k.startswith("_")}

    def expand(self, w, source, where):
        if not isinstance(w, dict):
            raise UiError(f"{source}: {where}: a widget must be an object")
        if "style" in w:
            style = self.styles.get(w["style"])
            if style is None:
                raise UiError(f"{source}: {where}: no style '{w['style']}'")
            w = _merge(style, {k: v for k, v in w.items() if k != "style"})
        w["children"] = [self.expand(c, source, f"{where}.children[{i}]") for i, c in enumerate(w.get("children", []))]
        if not w["children"]:
            del w["children"]
        return w

    @staticmethod
    def strip(w):
        """The widget without the description's own keys (checks' hints start with '_')."""
        out = {k: v for k, v in w.items() if not k.startswith("_") and k != "children"}
        if w.get("children"):
            out["children"] = [ScreenBuilder.strip(c) for c in w["children"]]
        return out

    def build_one(self, path, out):
        source = os.path.relpath(path, os.path.dirname(self.ui_root))
        try:
            with open(path, encoding="utf-8") as f:
                desc = json.load(f)
        except ValueError as e:
            raise UiError(f"{source}: not JSON: {e}")
        for key in ("file", "safe", "root"):
            if key not in desc:
                raise UiError(f"{source}: needs '{key}'")
        root = self.expand(desc["root"], source, "root")
        _Checker(source, self.sizes, self.search).check(localized(root, base_text), "root", lambda x, y: (x, y),
                                                          desc["safe"], [])
        self._write(desc, root, os.path.join(out, desc["file"]))
        for language, table in sorted(self.tables.items()):
            # Every screen is checked with the language's words; one that moves things for them gets its own file.
            def shown(text, table=table, language=language):
                t = lookup(table, text)
                if t is None and has_chinese(text):
                    raise UiError(f"{source}: no {language} text for '{text}'")
                return base_text(text) if t is None else t
            _Checker(f"{source} ({language})", self.sizes, self.search).check(
                localized(root, shown, language), "root", lambda x, y: (x, y), desc["safe"], [])
            if has_changes_for(root, language):
                self._write(desc, _layout_only(root, language), os.path.join(out, language, desc["file"]))
        return desc["file"]

    def _write(self, desc, root, target):
        doc = {"version": 1, "designSize": [800, 480], "sheets": desc.get("sheets", []), "root": self.strip(root)}
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            f.write(json.dumps(doc, ensure_ascii=False, indent=1) + "\n")


def build_screens(ui_root, out, sizes, search, tables=None):
    """Writes every UI file (and each language's own, where it moves things); returns their asset names."""
    builder = ScreenBuilder(ui_root, dict(sizes), search, tables)
    return [builder.build_one(p, out) for p in sorted(glob.glob(os.path.join(ui_root, "screens", "*.json")))]
