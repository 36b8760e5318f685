"""Turns palette-templated SVG drawings into trimmed RGBA images through rsvg-convert."""
import io
import re
import subprocess

from PIL import Image, ImageChops, ImageFilter, ImageMath

_TOKEN = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")


class ArtError(Exception):
    """A broken art source: the message names the file and what is wrong."""


def fill_palette(text, palette, where):
    """Replaces every {token} in an SVG with its palette colour; unknown tokens are an error."""
    def swap(m):
        key = m.group(1)
        if key not in palette:
            raise ArtError(f"{where}: colour '{key}' is not in the palette")
        return palette[key]
    return _TOKEN.sub(swap, text)


def render_svg(text, where, zoom=1.0):
    """Rasterises SVG text and returns an RGBA image; rsvg's complaints become ArtError."""
    cmd = ["rsvg-convert", "--format=png", f"--zoom={zoom}"]
    try:
        out = subprocess.run(cmd, input=text.encode("utf-8"), capture_output=True, check=False)
    except FileNotFoundError:
        raise ArtError("rsvg-convert is missing: install librsvg2-bin")
    if out.returncode != 0 or not out.stdout:
        raise ArtError(f"{where}: rsvg-convert failed: {out.stderr.decode('utf-8', 'replace').strip()}")
    img = Image.open(io.BytesIO(out.stdout))
    img.load()
    return img.convert("RGBA")


def trim(img):
    """Returns (trimmed image, left, top); a fully transparent image keeps one pixel."""
    box = img.getchannel("A").getbbox()
    if box is None:
        return img.crop((0, 0, 1, 1)), 0, 0
    return img.crop(box), box[0], box[1]


def extrude(sheet, box, edge=1):
    """Copies the outermost rows and columns of the picture at box (x, y, w, h) of a sheet `edge`
    pixels outwards into its padding, so linear filtering at the picture's edge reads the
    picture's own colours and never a neighbour's or the empty padding."""
    x, y, w, h = box
    for i in range(1, edge + 1):
        sheet.paste(sheet.crop((x, y, x + w, y + 1)), (x, y - i))
        sheet.paste(sheet.crop((x, y + h - 1, x + w, y + h)), (x, y + h - 1 + i))
    for i in range(1, edge + 1):
        sheet.paste(sheet.crop((x, y - edge, x + 1, y + h + edge)), (x - i, y - edge))
        sheet.paste(sheet.crop((x + w - 1, y - edge, x + w, y + h + edge)), (x + w - 1 + i, y - edge))


def bleed(img, reach=2):
    """Gives fully transparent pixels within `reach` of visible ones the average colour of their
    visible neighbours (their alpha stays 0), so a renderer that filters without premultiplied
    alpha blends a soft edge towards its own colour instead of a dark fringe."""
    if img.mode != "RGBA":
        return img
    alpha = img.getchannel("A")
    lo, hi = alpha.getextrema()
    if lo > 0 or hi == 0:
        return img
    known = alpha.point(lambda v: 255 if v else 0)
    rgb = [img.getchannel(c) for c in "RGB"]
    box = ImageFilter.BoxBlur(1)
    for _ in range(reach):
        share = known.filter(box)
        filled = []
        for ch in rgb:
            around = ImageChops.multiply(ch, known).filter(box)
            mean = ImageMath.eval("convert(min(a * 255 / max(k, 1), 255), 'L')", a=around, k=share)
            filled.append(Image.composite(ch, mean, known))
        rgb = filled
        known = share.point(lambda v: 255 if v else 0)
    return Image.merge("RGBA", (*rgb, alpha))


def save_png(img, path):
    """Writes a PNG with fixed settings and no metadata, so equal pixels give equal bytes.
    See-through pixels take their neighbours' colour first (see bleed)."""
    bleed(img).save(path, format="PNG", optimize=False, compress_level=9)


def save_jpeg(img, path, where):
    """Writes an opaque picture as a baseline JPEG with fixed settings and no metadata.

    A backdrop with see-through pixels would show whatever JPEG makes of them, so those are refused."""
    if img.getchannel("A").getextrema()[0] < 255:
        raise ArtError(f"{where}: a JPEG picture must be opaque everywhere")
    img.convert("RGB").save(path, format="JPEG", quality=90, optimize=False, progressive=False, subsampling=0)
