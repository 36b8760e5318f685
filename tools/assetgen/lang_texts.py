"""Finds every Chinese text the player can see in the sources: the game's code, the UI screens and the pictures with words."""
import glob
import json
import os
import re

CJK = re.compile(r"[\u2e80-\u9fff\uff00-\uffef\u3000-\u303f]")
_HAN = re.compile(r"[\u4e00-\u9fff]")
_CPP_STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
_SVG_TEXT = re.compile(r">([^<>]*)</text>")
_COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# Screen keys whose strings reach the screen.
_SCREEN_KEYS = ("text", "placeholder", "_room")


def has_chinese(text):
    return bool(_HAN.search(text))


def code_texts(root):
    """{text: [where]} for string literals with Chinese in the game's and the desktop's code."""
    found = {}
    for pattern in ("Classes/**/*.cpp", "Classes/**/*.h", "platform/desktop/*.cpp", "platform/desktop/*.h"):
        for path in sorted(glob.glob(os.path.join(root, pattern), recursive=True)):
            with open(path, encoding="utf-8") as f:
                src = f.read()
            # Comments may quote texts; only literals are shown.
            src = _COMMENT.sub(lambda m: '""' if m.group(0).startswith("/*") else "", src)
            for m in _CPP_STRING.finditer(src):
                text = m.group(1).encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8") \
                    if "\\" in m.group(1) else m.group(1)
                if has_chinese(text):
                    found.setdefault(text, []).append(os.path.relpath(path, root))
    return found


def _walk_screen(node, out, where):
    if isinstance(node, dict):
        for k, v in node.items():
            if k in _SCREEN_KEYS:
                for t in ([v] if isinstance(v, str) else v if isinstance(v, list) else []):
                    if isinstance(t, str) and has_chinese(t):
                        out.setdefault(t, []).append(where)
            elif k == "title" and isinstance(v, dict):
                _walk_screen(v, out, where)
            else:
                _walk_screen(v, out, where)
    elif isinstance(node, list):
        for v in node:
            _walk_screen(v, out, where)


def screen_texts(root):
    """{text: [where]} for the UI screens' texts, titles, placeholders and the texts they make room for."""
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "art", "ui", "screens", "*.json"))):
        with open(path, encoding="utf-8") as f:
            _walk_screen(json.load(f), found, os.path.relpath(path, root))
    with open(os.path.join(root, "art", "ui", "styles.json"), encoding="utf-8") as f:
        _walk_screen(json.load(f), found, "art/ui/styles.json")
    return found


def svg_texts(svg):
    """The texts of an SVG's <text> elements."""
    return [t for t in _SVG_TEXT.findall(svg) if t.strip()]


def picture_texts(root):
    """{text: [where]} for the words drawn into pictures: glyphs, templates, name labels and atlas cells."""
    found = {}
    with open(os.path.join(root, "art", "ui", "pictures.json"), encoding="utf-8") as f:
        spec = json.load(f)
    for name, svg in spec.get("_glyphs", {}).items():
        for t in svg_texts(svg):
            if has_chinese(t):
                found.setdefault(t, []).append(f"art/ui/pictures.json: glyph {name}")
    for target, pic in spec.items():
        if target.startswith("_"):
            continue
        for layer in pic.get("layers", [pic]):
            label = layer.get("params", {}).get("label")
            if isinstance(label, str) and has_chinese(label):
                found.setdefault(label, []).append(f"art/ui/pictures.json: {target}")
            for cell in layer.get("atlas", []):
                if has_chinese(cell):
                    found.setdefault(cell, []).append(f"art/ui/pictures.json: {target}")
    for path in sorted(glob.glob(os.path.join(root, "art", "ui", "parts", "*.svg"))):
        with open(path, encoding="utf-8") as f:
            for t in svg_texts(f.read()):
                if has_chinese(t):
                    found.setdefault(t, []).append(os.path.relpath(path, root))
    return found


# A language's own name is shown as it is in every language (the language button).
LANGUAGE_NAMES = {"中文"}


def all_texts(root):
    """{text: [where]} for every Chinese text the player may see (language names aside)."""
    found = {}
    for part in (code_texts(root), screen_texts(root), picture_texts(root)):
        for t, where in part.items():
            if t not in LANGUAGE_NAMES:
                found.setdefault(t, []).extend(where)
    return found


def load_table(path):
    """A language table: {Chinese text: translation}; keys starting with '_' are notes."""
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    if not isinstance(doc, dict):
        raise ValueError(f"{path}: not an object of texts")
    return {k: v for k, v in doc.items() if not k.startswith("_")}


def base_text(text):
    """What the base language shows of a text: 'text|id' names a second meaning of 'text'."""
    return text.split("|", 1)[0]


def lookup(table, text):
    """The translation of text, spaces around it kept in place; None when the table lacks it."""
    if text in table:
        return table[text]
    if "|" in text:
        return None
    core = text.strip(" \t\r\n")
    if core != text and core in table:
        start = text.index(core)
        return text[:start] + table[core] + text[start + len(core):]
    return None


def missing(root, table):
    """Sorted (text, where) pairs of the Chinese texts table has no entry for."""
    return sorted((t, w) for t, w in all_texts(root).items() if lookup(table, t) is None)
