"""Writes level maps and tile sets in the TMX/TSX form the Tiled editor reads and writes.

Positions handed in are y-up map points (the game's view); Tiled stores y measured down from
the top, so every object is flipped against the map height on the way out.
"""

import base64
import struct
import zlib
from xml.sax.saxutils import quoteattr

TILED_VERSION = "1.10.2"
FORMAT_VERSION = "1.10"


def tileset_xml(name, image, tile, columns, rows, margin=0, spacing=0):
    """The text of an external .tsx tile set over one image of columns x rows cells, `margin`
    pixels round them all and `spacing` between neighbours."""
    extra = (' spacing="%d" margin="%d"' % (spacing, margin)) if spacing or margin else ""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<tileset version="%s" tiledversion="%s" name=%s tilewidth="%d" tileheight="%d"%s '
            'tilecount="%d" columns="%d">\n'
            ' <image source=%s width="%d" height="%d"/>\n'
            '</tileset>\n' % (FORMAT_VERSION, TILED_VERSION, quoteattr(name), tile, tile, extra, columns * rows,
                              columns, quoteattr(image), image_side(columns, tile, margin, spacing),
                              image_side(rows, tile, margin, spacing)))


def image_side(cells, tile, margin, spacing):
    """Pixels across a tile image of `cells` tiles with that margin and spacing."""
    return cells * tile + 2 * margin + (cells - 1) * spacing


def encode_layer(gids):
    """Base64 of the zlib-compressed little-endian tile ids, as Tiled writes them."""
    raw = struct.pack("<%dI" % len(gids), *gids)
    return base64.b64encode(zlib.compress(raw, 9)).decode("ascii")


def _properties(props, indent):
    if not props:
        return ""
    pad = " " * indent
    out = [pad + "<properties>\n"]
    for name, value in props:
        if isinstance(value, bool):
            raise TypeError("property %s: use 0/1, the game reads whole numbers" % name)
        if isinstance(value, int):
            out.append('%s <property name=%s type="int" value="%d"/>\n' % (pad, quoteattr(name), value))
        else:
            out.append('%s <property name=%s value=%s/>\n' % (pad, quoteattr(name), quoteattr(str(value))))
    out.append(pad + "</properties>\n")
    return "".join(out)


class MapWriter:
    """Collects tile layers and object groups of one orthogonal map and renders the TMX text."""

    def __init__(self, width_tiles, height_tiles, tile):
        self.width = width_tiles
        self.height = height_tiles
        self.tile = tile
        self.tilesets = []   # (firstgid, source)
        self.layers = []     # (name, gids)
        self.groups = []     # (name, props, objects)
        self.map_props = []

    @property
    def height_points(self):
        return self.height * self.tile

    def add_tileset(self, firstgid, source):
        self.tilesets.append((firstgid, source))

    def add_layer(self, name, gids):
        if len(gids) != self.width * self.height:
            raise ValueError("layer %s holds %d tiles, the map has %d" % (name, len(gids), self.width * self.height))
        self.layers.append((name, list(gids)))

    def add_group(self, name, props, objects):
        """objects: dicts with x, y (y-up points) and optional width, height (rectangles) and props."""
        self.groups.append((name, list(props), list(objects)))

    def render(self):
        next_id = 1
        body = []
        layer_id = 1
        for name, gids in self.layers:
            body.append(' <layer id="%d" name=%s width="%d" height="%d">\n'
                        '  <data encoding="base64" compression="zlib">%s</data>\n'
                        ' </layer>\n' % (layer_id, quoteattr(name), self.width, self.height, encode_layer(gids)))
            layer_id += 1
        for name, props, objects in self.groups:
            body.append(' <objectgroup id="%d" name=%s>\n' % (layer_id, quoteattr(name)))
            body.append(_properties(props, 2))
            for obj in objects:
                x, y = int(obj["x"]), int(obj["y"])
                w, h = int(obj.get("width", 0)), int(obj.get("height", 0))
                top = self.height_points - y - h
                extra = obj.get("props", [])
                if w or h:
                    head = '  <object id="%d" x="%d" y="%d" width="%d" height="%d"' % (next_id, x, top, w, h)
                else:
                    head = '  <object id="%d" x="%d" y="%d"' % (next_id, x, top)
                if extra:
                    body.append(head + ">\n" + _properties(extra, 3))
                else:
                    body.append(head + ">\n")
                if not (w or h):
                    body.append("   <point/>\n")
                body.append("  </object>\n")
                next_id += 1
            body.append(" </objectgroup>\n")
            layer_id += 1
        head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<map version="%s" tiledversion="%s" orientation="orthogonal" renderorder="right-down" '
                'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" '
                'nextlayerid="%d" nextobjectid="%d">\n'
                % (FORMAT_VERSION, TILED_VERSION, self.width, self.height, self.tile, self.tile, layer_id, next_id))
        head += _properties(self.map_props, 1)
        for firstgid, source in self.tilesets:
            head += ' <tileset firstgid="%d" source=%s/>\n' % (firstgid, quoteattr(source))
        return head + "".join(body) + "</map>\n"
