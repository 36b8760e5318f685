"""Words drawn into pictures, in another language: the texts of an SVG translated through the language's table
and made smaller where the translation would run out of the picture."""
import re

from fflib.raster import ArtError
from lang_texts import has_chinese, lookup
from ui_files import text_width

_TEXT = re.compile(r"<text\b([^>]*)>([^<>]*)</text>")
_ATTR = re.compile(r'([a-z-]+)\s*=\s*["\']([^"\']*)["\']')
_SIZE = re.compile(r'(font-size\s*=\s*["\'])([0-9.]+)(["\'])')
MARGIN = 4          # points kept free between a word and the picture's edge
SMALLEST = 0.6      # a translation may shrink to this share of the original size, no further


def _number(attrs, key, default):
    try:
        return float(attrs.get(key, default))
    except ValueError:
        return default


def fitted_size(text, size, room, where):
    """The font size at which text fits room points; an ArtError when it would have to shrink too far."""
    width = text_width(text, size)
    if width <= room:
        return size
    scaled = size * room / width
    if scaled < size * SMALLEST:
        raise ArtError(f"{where}: '{text}' needs {width:.0f} points at {size:g}, only {room:.0f} are free")
    return scaled


def translate_svg(svg, table, where, width):
    """The SVG with every Chinese <text> in the table's language; untransformed texts are fitted into the
    picture's width (a text in a transformed group keeps its size: those are numbers and signs)."""
    def swap(m):
        attrs_text, content = m.group(1), m.group(2)
        if not has_chinese(content):
            return m.group(0)
        shown = lookup(table, content)
        if shown is None:
            raise ArtError(f"{where}: no translation of '{content}'")
        attrs = dict(_ATTR.findall(attrs_text))
        size = _number(attrs, "font-size", 16)
        x = _number(attrs, "x", 0)
        anchor = attrs.get("text-anchor", "start")
        room = (2 * min(x, width - x) if anchor == "middle" else width - x if anchor == "start" else x) - 2 * MARGIN
        new_size = fitted_size(shown, size, room, where)
        new_attrs = attrs_text
        if new_size != size:
            new_attrs = _SIZE.sub(lambda s: f"{s.group(1)}{new_size:.1f}{s.group(3)}", attrs_text, count=1)
        return f"<text{new_attrs}>{_escape(shown)}</text>"
    return _TEXT.sub(swap, svg)


def _escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def has_chinese_text(svg):
    """Whether any <text> of the SVG holds Chinese."""
    return any(has_chinese(c) for _, c in _TEXT.findall(svg))
