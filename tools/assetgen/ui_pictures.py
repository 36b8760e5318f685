"""Draws the UI pictures described in art/ui/pictures.json: template SVGs, digit atlases and posed layers."""
import ast
import json
import operator
import os
import re

from PIL import ImageChops

from fflib.raster import ArtError, render_svg, save_jpeg, save_png
from lang_pictures import fitted_size, has_chinese_text, translate_svg
from lang_texts import has_chinese, lookup

_TOKEN = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
_SUM = re.compile(r"\{=([^{}]*)\}")
_OPS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul, ast.Div: operator.truediv}


def _arith(node, values, where):
    if isinstance(node, ast.Expression):
        return _arith(node.body, values, where)
    if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)):
        return node.value
    if isinstance(node, ast.Name) and isinstance(values.get(node.id), (int, float)):
        return values[node.id]
    if isinstance(node, ast.BinOp) and type(node.op) in _OPS:
        return _OPS[type(node.op)](_arith(node.left, values, where), _arith(node.right, values, where))
    raise ArtError(f"{where}: only sums of numbers and numeric parameters may stand in {{= }}")


def fill_sums(text, values, where):
    """Replaces {= w - 8} with its value, so one template serves every size."""
    def swap(m):
        try:
            tree = ast.parse(m.group(1).strip(), mode="eval")
        except SyntaxError:
            raise ArtError(f"{where}: '{m.group(0)}' is not a sum")
        return f"{_arith(tree, values, where):g}"
    return _SUM.sub(swap, text)


def load_json(path):
    """A JSON source; a broken one is an ArtError naming the file."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        raise ArtError(f"{path}: {e.strerror}")
    except ValueError as e:
        raise ArtError(f"{path}: not JSON: {e}")


def fill_tokens(text, values, where):
    """Replaces {token}s until none is left; values may hold tokens of their own (a glyph, a colour name)."""
    for _ in range(4):
        if not _TOKEN.search(text):
            return text

        def swap(m):
            if m.group(1) not in values:
                raise ArtError(f"{where}: '{{{m.group(1)}}}' has no value")
            return str(values[m.group(1)])
        text = _TOKEN.sub(swap, text)
    raise ArtError(f"{where}: tokens refer to each other in a loop")


def _atlas_svg(spec, where, table=None):
    glyphs = spec["atlas"]
    if len(glyphs) != 12:
        raise ArtError(f"{where}: an atlas has 12 cells, '0' to '9', ':' and ';'")
    cw, ch = spec["cell"]
    base_size = spec.get("fontSize", ch * 0.75)
    cells = []
    for i, g in enumerate(glyphs):
        if not g:
            continue
        size = base_size
        if table is not None and has_chinese(g):
            # A sign drawn in a cell: its translation must fit the same cell.
            shown = lookup(table, g)
            if shown is None:
                raise ArtError(f"{where}: no translation of '{g}'")
            size = fitted_size(shown, base_size, cw - 2, f"{where}: cell {i}")
            g = shown
        # Same look as the score digits: bold fill over a thick warm outline.
        cells.append(f'<text x="{cw * i + cw / 2:g}" y="{ch * 0.8:g}" text-anchor="middle" '
                     f'font-family="WenQuanYi Micro Hei" font-weight="bold" font-size="{size:g}" fill="{{fill}}" '
                     f'stroke="{{ol}}" stroke-width="{size * 0.16:.1f}" stroke-linejoin="round" '
                     f'paint-order="stroke">{g}</text>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{cw * 12}" height="{ch}" '
            f'viewBox="0 0 {cw * 12} {ch}">' + "".join(cells) + "</svg>")


class PictureMaker:
    """Renders pictures from art/ui with the game's common palette."""

    def __init__(self, art_root):
        self.art_root = art_root
        self.ui_root = os.path.join(art_root, "ui")
        pal = load_json(os.path.join(art_root, "palette.json"))
        self.palette = dict(pal["common"])
        self.spec = load_json(os.path.join(self.ui_root, "pictures.json"))
        self.glyphs = self.spec.get("_glyphs", {})
        self._tree = None

    def targets(self):
        """Output paths, sorted."""
        return sorted(k for k in self.spec if not k.startswith("_"))

    def _template(self, name, where):
        path = os.path.join(self.ui_root, "parts", name)
        try:
            with open(path, encoding="utf-8") as f:
                return f.read()
        except OSError as e:
            raise ArtError(f"{where}: {path}: {e.strerror}")

    def _values(self, spec, where):
        values = dict(self.palette)
        values.update({k: v for k, v in spec.get("params", {}).items()})
        values.update(spec.get("colours", {}))
        if "glyph" in spec:
            if spec["glyph"] not in self.glyphs:
                raise ArtError(f"{where}: no glyph '{spec['glyph']}'")
            values["glyph"] = self.glyphs[spec["glyph"]]
        else:
            values.setdefault("glyph", "")
        return values

    def _layer_svg(self, spec, where, table=None):
        text = _atlas_svg(spec, where, table) if "atlas" in spec else self._template(spec["svg"], where)
        values = self._values(spec, where)
        svg = fill_tokens(fill_sums(text, values, where), values, where)
        if table is not None and "atlas" not in spec:
            m = re.search(r'<svg[^>]*\bwidth="([0-9.]+)"', svg)
            svg = translate_svg(svg, table, where, float(m.group(1)) if m else 0)
        return svg

    def _svg_layer(self, spec, where, table=None):
        return render_svg(self._layer_svg(spec, where, table), where)

    def has_words(self, target):
        """Whether the picture draws Chinese words (so each language needs its own)."""
        where = f"art/ui/pictures.json: {target}"
        spec = self.spec[target]
        for layer in spec.get("layers", [spec]):
            if "atlas" in layer and any(has_chinese(g) for g in layer["atlas"]):
                return True
            if "svg" in layer and has_chinese_text(self._layer_svg(layer, where)):
                return True
        return False

    def _actor_layer(self, layer, size, where):
        # The characters are posed with the art pipeline's own code, so help pages show the real cast.
        from fflib.build import ArtTree
        from fflib.posing import draw_pose
        if self._tree is None:
            self._tree = ArtTree(self.art_root)
            self._actors = {a.name: a for a in self._tree.actors()}
        act = self._actors.get(layer["actor"])
        if act is None:
            raise ArtError(f"{where}: no actor '{layer['actor']}'")
        moves = {m["name"]: m for m in act.movements}
        mv = moves.get(layer.get("movement", act.movements[0]["name"]))
        if mv is None:
            raise ArtError(f"{where}: actor {act.name} has no movement '{layer.get('movement')}'")
        pal = self._tree.palette(act.palette, act.colours)
        images = {p: self._tree.draw(act.parts[p]["svg"], pal, act.parts[p].get("bites", 0)) for p in act.parts}
        return draw_pose(act, images, mv, layer.get("frame", 0), layer.get("zoom", 1.0), size,
                         (layer.get("x", size[0] / 2), layer.get("y", size[1] / 2)))

    def render(self, target, table=None):
        """The RGBA image of one output path, its words in table's language when a table is given."""
        where = f"art/ui/pictures.json: {target}"
        spec = self.spec[target]
        layers = spec.get("layers", [spec])
        img = None
        for layer in layers:
            if "actor" in layer:
                if img is None:
                    raise ArtError(f"{where}: the first layer must be an SVG, it sets the size")
                img.alpha_composite(self._actor_layer(layer, img.size, where))
                continue
            if "svg" not in layer and "atlas" not in layer:
                raise ArtError(f"{where}: a layer needs 'svg', 'atlas' or 'actor'")
            pic = self._svg_layer(layer, where, table)
            if img is None:
                img = pic.copy()
            else:
                img.alpha_composite(pic, (int(layer.get("x", 0)), int(layer.get("y", 0))))
        if spec.get("clip") and len(layers) > 1:
            # Keep the scene inside the first layer's shape (a help card), whatever the actors' reach.
            base = self._svg_layer(layers[0], where).getchannel("A")
            img.putalpha(ImageChops.multiply(img.getchannel("A"), base))
        return img

    def _save(self, img, out, target):
        path = os.path.join(out, target)
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        if target.endswith(".jpg"):
            save_jpeg(img, path, where=f"art/ui/pictures.json: {target}")
        else:
            save_png(img, path)

    def build(self, out, tables=None):
        """Writes every picture under out, and under out/<language>/ the pictures with words in each of
        tables' languages ({language: table}); returns {path: (width, height)}."""
        sizes = {}
        for target in self.targets():
            img = self.render(target)
            self._save(img, out, target)
            sizes[target] = img.size
            if not tables or not self.has_words(target):
                continue
            for language, table in sorted(tables.items()):
                translated = self.render(target, table)
                if translated.size != img.size:
                    raise ArtError(f"art/ui/pictures.json: {target}: the {language} picture changed size")
                self._save(translated, out, f"{language}/{target}")
        return sizes
