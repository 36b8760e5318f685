"""Paints the scenery tile layers of a level from its tile set's named cells and stamps.

Rows are counted up from the map's bottom (row 0 is the lowest), the way the level designer
thinks of them; the grid converts to Tiled's top-down order.
"""

import json
import os


class TileSet:
    """A tile set description: named single cells and multi-cell stamps of one tile image."""

    def __init__(self, path, firstgid=1):
        with open(path, encoding="utf-8") as f:
            desc = json.load(f)
        self.name = desc["name"]
        self.svg = os.path.join(os.path.dirname(path), desc["svg"])
        self.tile = int(desc["tile"])
        self.columns = int(desc["columns"])
        self.rows = int(desc["rows"])
        self.firstgid = firstgid
        self.cells = {k: tuple(v) for k, v in desc["cells"].items()}
        self.stamps = {k: tuple(v) for k, v in desc["stamps"].items()}
        for name, (c, r, *size) in list(self.cells.items()) + list(self.stamps.items()):
            w, h = size if size else (1, 1)
            if c < 0 or r < 0 or c + w > self.columns or r + h > self.rows:
                raise ValueError("%s: %s lies outside the %dx%d tile image" % (path, name, self.columns, self.rows))

    def gid(self, col, row):
        return self.firstgid + row * self.columns + col

    def cell(self, name):
        c, r = self.cells[name]
        return self.gid(c, r)


class Grid:
    """One tile layer, addressed by column and bottom-up row."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.gids = [0] * (width * height)

    def set(self, col, row_up, gid):
        if 0 <= col < self.width and 0 <= row_up < self.height:
            self.gids[(self.height - 1 - row_up) * self.width + col] = gid

    def get(self, col, row_up):
        return self.gids[(self.height - 1 - row_up) * self.width + col]

    def stamp(self, tiles, name, col, row_up_bottom):
        """Places a stamp with its lowest row at row_up_bottom."""
        c, r, w, h = tiles.stamps[name]
        for j in range(h):
            for i in range(w):
                # stamp row j counts down from its top; its top sits at row_up_bottom + h - 1
                self.set(col + i, row_up_bottom + h - 1 - j, tiles.gid(c + i, r + j))

    def clear_box(self, col0, col1, row0, row1):
        for col in range(col0, col1 + 1):
            for row in range(row0, row1 + 1):
                self.set(col, row, 0)


PIPE_ROWS = (3, 8)  # a pipe body spans rows 3..8 (points 120..360)


def paint_side(tiles, width, height, rng, pipes):
    """Backyard canal: water, brick ledge, fences and bushes, far houses, clouds; pipes in `pipes`
    (column ranges). Returns the scenery layers in drawing order and the pipe cover layer."""
    bg, far, deco, sgw = Grid(width, height), Grid(width, height), Grid(width, height), Grid(width, height)
    for col in range(width):
        bg.set(col, 0, tiles.cell("water"))
        bg.set(col, 1, tiles.cell("brick"))
        bg.set(col, 2, tiles.cell("ledge"))
        bg.set(col, 3, tiles.cell("sky_low"))
        for row in range(4, height):
            bg.set(col, row, tiles.cell("sky"))
    col = rng.randint(2, 6)
    while col < width - 2:
        run = rng.randint(4, 10)
        for c in range(col, min(width, col + run)):
            deco.stamp(tiles, "fence", c, 3)
            deco.stamp(tiles, "fence_top", c, 4)
        col += run + rng.randint(2, 4)
        if col < width - 3 and rng.random() < 0.7:
            deco.stamp(tiles, "bush", col, 3)
            col += 2
        for c in range(col, min(width, col + rng.randint(2, 8))):
            if rng.random() < 0.3:
                deco.stamp(tiles, rng.choice(["flower", "tuft", "pebble"]), c, 3)
        col += rng.randint(3, 9)
    col = rng.randint(0, 5)
    while col < width - 3:
        deco.stamp(tiles, "cloud", col, rng.randint(7, height - 2))
        col += rng.randint(6, 15)
    # Houses and trees far behind the fence give the sky some depth without competing for attention.
    col = rng.randint(0, 4)
    while col < width - 2:
        far.stamp(tiles, "far_house" if rng.random() < 0.5 else "far_tree", col, 3)
        col += rng.randint(3, 9)
    for col0, col1 in pipes:
        deco.clear_box(col0, col1, PIPE_ROWS[0], PIPE_ROWS[1])
        far.clear_box(col0, col1, PIPE_ROWS[0], PIPE_ROWS[1])
        for c in range(col0, col1 + 1):
            inside = "pipe_in_ring" if (c - col0) % 4 == 2 else "pipe_in"
            bg.stamp(tiles, inside, c, PIPE_ROWS[0])
            outside = "pipe_left" if c == col0 else "pipe_right" if c == col1 else "pipe_mid"
            sgw.stamp(tiles, outside, c, PIPE_ROWS[0])
    return [("bg", bg), ("far", far), ("deco", deco)], sgw


def paint_turned(tiles, width, height, rng, pipes):
    """Tree trunk in the rain, drawn for a player holding the phone the other way."""
    if pipes:
        raise ValueError("the turned scenery has no pipe tiles")
    bg, deco = Grid(width, height), Grid(width, height)
    for col in range(width):
        bg.set(col, 0, tiles.cell("bark_knot" if rng.random() < 0.12 else "bark"))
        bg.set(col, 1, tiles.cell("bark_edge"))
        for row in range(2, height - 2):
            roll = rng.random()
            bg.set(col, row, tiles.cell("rain" if roll < 0.25 else "air_drop" if roll < 0.29 else "air"))
        bg.set(col, height - 2, tiles.cell("leaves_edge"))
        bg.set(col, height - 1, tiles.cell("leaves_b" if rng.random() < 0.4 else "leaves"))
    col = rng.randint(3, 8)
    while col < width - 2:
        deco.stamp(tiles, "branch" if rng.random() < 0.65 else "mushroom", col, 2)
        col += rng.randint(7, 18)
    col = rng.randint(1, 6)
    while col < width - 2:
        deco.stamp(tiles, "leaf_cluster", col, height - 4)
        col += rng.randint(5, 13)
    return [("bg", bg), ("deco", deco)], None


PAINTERS = {"side": paint_side, "turned": paint_turned}
