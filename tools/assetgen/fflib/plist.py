"""Writes and reads sprite sheets in the XML property-list layout (format 2) of texture packers."""
import xml.etree.ElementTree as ET

from PIL import Image

from .pack import PAD, pack
from .raster import extrude, save_png

_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
         '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
         '<plist version="1.0">\n')


def _esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _offset(left, top, w, h, src_w, src_h):
    # Offset of the trimmed box's centre from the source centre, y up, as packers write it.
    ox = left + w / 2.0 - src_w / 2.0
    oy = src_h / 2.0 - (top + h / 2.0)
    return f"{{{_num(ox)},{_num(oy)}}}"


def _num(v):
    return str(int(v)) if float(v).is_integer() else f"{v:.1f}"


def write_sheet(frames, png_path, plist_path, texture_name):
    """frames: {name: (trimmed image, left, top, source w, source h)}; writes the PNG and plist."""
    places, (width, height) = pack({n: f[0].size for n, f in frames.items()})
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = [_HEAD, "<dict>\n\t<key>frames</key>\n\t<dict>\n"]
    for name in sorted(frames):
        img, left, top, sw, sh = frames[name]
        x, y = places[name]
        sheet.paste(img, (x, y))
        w, h = img.size
        extrude(sheet, (x, y, w, h), PAD // 2)
        lines.append(
            f"\t\t<key>{_esc(name)}</key>\n\t\t<dict>\n"
            f"\t\t\t<key>frame</key>\n\t\t\t<string>{{{{{x},{y}}},{{{w},{h}}}}}</string>\n"
            f"\t\t\t<key>offset</key>\n\t\t\t<string>{_offset(left, top, w, h, sw, sh)}</string>\n"
            f"\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
            f"\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{{{{left},{top}}},{{{w},{h}}}}}</string>\n"
            f"\t\t\t<key>sourceSize</key>\n\t\t\t<string>{{{sw},{sh}}}</string>\n"
            f"\t\t</dict>\n")
    lines.append(
        "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
        "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
        f"\t\t<key>realTextureFileName</key>\n\t\t<string>{_esc(texture_name)}</string>\n"
        f"\t\t<key>size</key>\n\t\t<string>{{{width},{height}}}</string>\n"
        f"\t\t<key>textureFileName</key>\n\t\t<string>{_esc(texture_name)}</string>\n"
        "\t</dict>\n</dict>\n</plist>\n")
    save_png(sheet, png_path)
    with open(plist_path, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(lines))


def _value(node):
    if node.tag == "dict":
        kids = list(node)
        return {kids[i].text: _value(kids[i + 1]) for i in range(0, len(kids) - 1, 2)}
    if node.tag in ("true", "false"):
        return node.tag == "true"
    if node.tag == "integer":
        return int(node.text)
    return node.text or ""


def read_sheet(plist_path):
    """Reads a sheet back as {"frames": {...}, "metadata": {...}}; used by checks and contact sheets."""
    root = ET.parse(plist_path).getroot()
    return _value(root.find("dict"))


def parse_rect(text):
    """"{{x,y},{w,h}}" -> (x, y, w, h)."""
    nums = [float(t) for t in text.replace("{", " ").replace("}", " ").replace(",", " ").split()]
    if len(nums) != 4:
        raise ValueError(f"not a rectangle: {text!r}")
    return tuple(int(n) for n in nums)
