"""Places the food, sweets, hazards and pick-ups of one level from its compact description.

Everything is laid out along X, the distance in the order the fly meets things (the fly sits
400 points into the screen, so it reaches an object at X after flying X - 400 points). Turned
levels are mirrored onto the map at the end: they start at the map's right edge.
"""

import math
import random

HAZARDS = ("qw", "pqy", "pqz", "zzw", "ps", "swz", "xlz")
SIDE_ONLY = ("pqy", "pqz", "ps")

# Where each kind may stand across the screen, per scenery.
Y_RANGES = {
    # Webs hang on a thread: from the top in the side scenery, from the bark (turned 180) otherwise.
    # Frogs sit on the ledge, or upside down on the leaves.
    "side": {"xlz": (140, 370), "swz": (150, 360), "zzw": (260, 410), "qw": (155, 155),
             "pqy": (190, 190), "pqz": (190, 190), "ps": (100, 100)},
    "turned": {"xlz": (140, 370), "swz": (150, 360), "zzw": (110, 260), "qw": (375, 375)},
}
# Food stays below the HUD's top row (score, distance, progress), which covers the screen above 380.
FOOD_Y = (150, 380)
SWEET_Y = (150, 420)
BUBBLE_Y = (180, 360)
# How close other things may come to a hazard: its sensing or reach radius, or its size.
CLEARANCE = {"xlz": 210, "swz": 210, "zzw": 130, "qw": 260, "pqy": 170, "pqz": 170, "ps": 150}


# What each object covers on screen, from its map point: (dx, dy, half width, half height), from
# the animations' bounds at the game's scale. Sewage covers its stream and the pipe mouth, which
# the game hangs 330 and 272 points above the object; exhaust jets are turned by 60 degrees.
BODIES = {
    "xw": [(0, 0, 24, 13)], "food": [(0, 0, 45, 36)], "bs": [(0, 0, 32, 32)], "ys": [(0, 0, 32, 32)],
    "xlz": [(0, 0, 48, 48)], "swz": [(0, 0, 48, 48)], "qw": [(0, 0, 49, 38)], "zzw": [(0, 0, 81, 81)],
    "pqy": [(0, 0, 118, 95)], "pqz": [(0, 0, 118, 95)], "ps": [(4, 330, 27, 160), (4, 272, 54, 42)],
}
PICKUPS = ("xw", "food", "bs", "ys")
# Room kept between the drawings of two things that must not touch.
BODY_GAP = 8


def bodies(kind, X, y):
    """The rectangles (x0, y0, x1, y1) an object of `kind` at (X, y) covers."""
    return [(X + dx - hw, y + dy - hh, X + dx + hw, y + dy + hh) for dx, dy, hw, hh in BODIES.get(kind, [])]


def bodies_touch(kind_a, Xa, ya, kind_b, Xb, yb, gap=BODY_GAP):
    for a in bodies(kind_a, Xa, ya):
        for b in bodies(kind_b, Xb, yb):
            if a[0] < b[2] + gap and b[0] < a[2] + gap and a[1] < b[3] + gap and b[1] < a[3] + gap:
                return True
    return False


def _touches_any(level, kind, X, y):
    """Whether a pick-up at (X, y) would lie on another pick-up or on a hazard's drawing."""
    # Sweets in a row stand 50 points apart, two points more than a sweet is wide.
    return any(o["kind"] in BODIES and bodies_touch(kind, X, y, o["kind"], o["X"], o["y"],
                                                    0 if kind == o["kind"] == "xw" else BODY_GAP)
               for o in level.objects)


class LayoutError(Exception):
    """A level description that cannot be laid out."""


class Level:
    """The placed objects of one map plus the numbers the map writer needs."""

    def __init__(self, width_points, direction, speed):
        self.width = width_points
        self.direction = direction
        self.speed = speed
        self.objects = []  # dicts: kind, X, y, and per kind: food, isupgz, width, height
        # How far food keeps from each kind of hazard where that is more than the usual clearance.
        self.food_clearance = {}

    def add(self, kind, X, y, **extra):
        obj = {"kind": kind, "X": int(round(X)), "y": int(round(y))}
        obj.update(extra)
        self.objects.append(obj)
        return obj

    def hazards(self):
        return [o for o in self.objects if o["kind"] in HAZARDS]

    def map_x(self, obj):
        """Map x of an object: turned maps run from their right edge."""
        if self.direction == 1:
            return obj["X"]
        return self.width - obj["X"] - obj.get("width", 0)


def _weighted(rng, weights):
    keys = sorted(weights)
    total = sum(weights[k] for k in keys)
    roll = rng.uniform(0, total)
    for k in keys:
        roll -= weights[k]
        if roll <= 0:
            return k
    return keys[-1]


PIPE_INSIDE_Y = 240
TILE = 40


def pipe_at(level, X, margin=0):
    """The pipe whose span holds X, or None."""
    for o in level.objects:
        if o["kind"] == "g" and o["X"] - margin <= X <= o["X"] + o["width"] + margin:
            return o
    return None


# A frog shoots at a fly that is moved within its reach (350 points over the side scenery, 245 in
# turned levels), and eating means holding the fly over the food: food stays out of that reach.
FROG_REACH_FOR_FOOD = {1: 350 + 30, -1: 245 + 30}


def _clear_of_hazards(level, X, y, margin=0, kind=None):
    for h in level.hazards():
        clearance = CLEARANCE[h["kind"]]
        if kind == "food":
            clearance = max(clearance, level.food_clearance.get(h["kind"], 0))
            if h["kind"] == "qw":
                clearance = FROG_REACH_FOR_FOOD[level.direction]
        if math.hypot(h["X"] - X, h["y"] - y) < clearance + margin:
            return False
    return True


def _least_bad_y(level, X, y_range):
    """The food height at X that keeps the most room to the hazards, relative to how far each
    reaches, among those that touch no drawing."""
    if pipe_at(level, X, 40):
        return PIPE_INSIDE_Y
    best, best_room = (y_range[0] + y_range[1]) // 2, -1.0
    for y in range(y_range[0], y_range[1] + 1, 10):
        if _touches_any(level, "food", X, y):
            continue
        room = min((math.hypot(h["X"] - X, h["y"] - y) / CLEARANCE[h["kind"]] for h in level.hazards()),
                   default=10.0)
        if room > best_room:
            best, best_room = y, room
    return best


def _free_y(level, rng, X, y_range, kind, tries=12):
    """A y at X clear of every hazard's reach and of the other pick-ups, or None; inside a pipe only
    its middle is reachable."""
    if pipe_at(level, X, 40):
        return None if _touches_any(level, kind, X, PIPE_INSIDE_Y) else PIPE_INSIDE_Y
    lo, hi = y_range
    for _ in range(tries):
        y = rng.randint(lo, hi)
        if _clear_of_hazards(level, X, y, kind=kind) and not _touches_any(level, kind, X, y):
            return y
    return None


def place_piece(level, pieces, name, X0, theme):
    """Places a hand-made set piece with its start at X0; returns its end."""
    if name not in pieces:
        raise LayoutError("unknown set piece %r" % name)
    piece = pieces[name]
    if theme not in piece["themes"]:
        raise LayoutError("set piece %s does not fit the %s scenery" % (name, theme))
    # Pipes must sit on the tile grid that draws them.
    X0 = int(round(X0 / TILE)) * TILE
    for obj in piece["objects"]:
        kind = obj["kind"]
        dxs = obj["dx"] if isinstance(obj["dx"], list) else [obj["dx"]]
        ys = obj["y"] if isinstance(obj["y"], list) else [obj["y"]] * len(dxs)
        for dx, y in zip(dxs, ys):
            if kind == "g":
                level.add("g", X0 + dx, y, width=obj["width"], height=obj["height"])
            elif kind == "qw":
                level.add("qw", X0 + dx, y, isupgz=int(obj.get("isupgz", 0)))
            elif kind == "food":
                level.add("food", X0 + dx, y, food=obj.get("food", "fish"))
            else:
                level.add(kind, X0 + dx, y)
    return X0 + piece["length"]


def _food_stream(level, rng, rules, diff, X_start, X_end, stamina):
    """Food at time gaps drawn from the difficulty, shortened wherever a perfect eater would fall
    below the difficulty's stamina floor; existing set-piece food counts."""
    gap_lo, gap_hi = diff["food_gap_s"]
    floor = diff["stamina_floor"]
    drain = stamina["drain_per_s"]
    foods = rules["foods"]
    fixed = sorted(o["X"] for o in level.objects if o["kind"] == "food")
    lefe = stamina["max"]
    X = X_start
    while X <= X_end:
        kind = _weighted(rng, diff["food_mix"])
        gap = rng.uniform(gap_lo, gap_hi)
        nxt = X + gap * level.speed
        nearer = [f for f in fixed if X < f <= nxt]
        if nearer:
            nxt = nearer[0]
            kind = None  # the set piece's own food is next
        # A perfect eater must reach the next food above the floor.
        worst = lefe - (nxt - X) / level.speed * drain - stamina["hover_s"] * drain
        if worst < floor and kind is not None:
            nxt = X + max(1.0, (lefe - floor) / drain - stamina["hover_s"]) * level.speed
        if kind is not None:
            y = _free_y(level, rng, nxt, FOOD_Y, "food")
            # No room here (a pipe's sweets, a sewage stream): a little earlier only shortens the gap.
            back = nxt
            while y is None and back - 20 > X + 0.5 * level.speed:
                back -= 20
                y = _free_y(level, rng, back, FOOD_Y, "food")
            if y is None:
                # Nowhere fully clear: the height furthest from every hazard, never on a drawing.
                y = _least_bad_y(level, nxt, FOOD_Y)
            else:
                nxt = back
            if nxt > X_end:
                break
            level.add("food", nxt, y, food=kind)
            eng = foods[kind]["eng"]
        else:
            eng = foods[next(o for o in level.objects if o["kind"] == "food" and o["X"] == nxt)["food"]]["eng"]
        # The companions eat from the same food: the player gets its share of it.
        lefe = min(stamina["max"], lefe - (nxt - X) / level.speed * drain - stamina["hover_s"] * drain
                   + eng * stamina["per_food_unit"] * stamina.get("player_share", 1.0))
        X = nxt


def _reserved(level):
    """X ranges taken by set pieces and pipes, where no random hazard goes."""
    spans = []
    for o in level.objects:
        if o["kind"] == "g":
            spans.append((o["X"] - 250, o["X"] + o["width"] + 250))
    return spans


def _sweet_line(level, rng, X, theme):
    pattern = rng.choice(["line", "arc", "wave", "steps"])
    count = rng.randint(5, 8)

    def spots(base):
        out = []
        for i in range(count):
            sx = X + i * 50
            if pattern == "line":
                sy = base
            elif pattern == "arc":
                sy = base + int(60 * math.sin(math.pi * i / max(1, count - 1)))
            elif pattern == "wave":
                sy = base + int(40 * math.sin(i * 1.2))
            else:
                sy = base + (i // 2) * 30 - 45
            sy = max(SWEET_Y[0], min(SWEET_Y[1], sy))
            if pipe_at(level, sx, 40):
                sy = PIPE_INSIDE_Y
            if _clear_of_hazards(level, sx, sy, -60) and not _touches_any(level, "xw", sx, sy):
                out.append((sx, sy))
        return out

    # A line that would run through food or a hazard moves up or down rather than losing sweets.
    best = []
    for _ in range(6):
        found = spots(rng.randint(SWEET_Y[0] + 40, SWEET_Y[1] - 40))
        if len(found) > len(best):
            best = found
        if len(best) == count:
            break
    for sx, sy in best:
        level.add("xw", sx, sy)
    return count * 50


def layout(desc, rules, pieces, difficulty, direction, speed, seed):
    """Builds the Level of one description on one difficulty."""
    rng = random.Random(seed)
    theme = desc["theme"]
    view = rules["view_width"]
    tile = rules["tile"]
    seconds = float(desc["seconds"])
    flight = seconds * speed
    width = int(math.ceil((flight + 1.01 * view) / tile) * tile)
    level = Level(width, direction, speed)
    fly_x = rules["fly_screen_x"]
    # A couple of seconds to get a feel for the fly; longer where the game holds barriers back.
    X_start = fly_x + float(desc.get("lead_s", 2.0)) * speed
    X_end = fly_x + flight - 1.0 * speed
    diff = dict(rules["difficulty"][difficulty])
    level.food_clearance = dict(diff.get("food_clearance", {}))
    # Levels where the game drops stamina-stealing drips bring the food closer together.
    scale = float(desc.get("food_gap_scale", 1.0))
    diff["food_gap_s"] = [g * scale for g in diff["food_gap_s"]]

    if "script" in desc:
        for event in desc["script"]:
            t, kind = float(event[0]), event[1]
            X = fly_x + t * speed
            if kind == "piece":
                place_piece(level, pieces, event[2], X, theme)
            elif kind == "food":
                level.add("food", X, event[2], food=event[3])
            elif kind == "xw":
                for i in range(6):
                    level.add("xw", X + i * 50, event[2])
            elif kind == "qw":
                level.add("qw", X, event[2], isupgz=0)
            else:
                level.add(kind, X, event[2])
        return level

    for name, frac in desc.get("pieces", []):
        length = pieces[name]["length"]
        place_piece(level, pieces, name, X_start + frac * (X_end - X_start - length), theme)

    _food_stream(level, rng, rules, diff, X_start, X_end, rules["stamina"])

    kinds = desc.get("kinds", {})
    for k in kinds:
        if k not in HAZARDS:
            raise LayoutError("unknown hazard kind %r" % k)
        if theme != "side" and k in SIDE_ONLY:
            raise LayoutError("%s needs the side scenery" % k)
    level_no = int(desc.get("number", 0))
    chapter_index = (level_no - 1) if level_no <= 4 else (level_no - 5)
    scale = float(desc.get("hazard_scale", 1.0)) * (1.0 + rules["chapter_rise"] * max(0, chapter_index))
    if level_no >= 5:
        scale *= rules["second_chapter_scale"]
    count = int(round(diff["hazards_per_min"] * seconds / 60.0 * scale))
    reserved = _reserved(level)
    if kinds and count > 0:
        spacing = (X_end - X_start) / count
        for i in range(count):
            X = X_start + (i + 0.5) * spacing + rng.uniform(-0.3, 0.3) * spacing
            if any(a <= X <= b for a, b in reserved):
                continue
            kind = _weighted(rng, kinds)
            lo, hi = Y_RANGES[theme][kind]
            for _ in range(10):
                y = rng.randint(lo, hi)
                def too_close(o):
                    reach = CLEARANCE[kind]
                    if o["kind"] == "food":
                        reach = max(reach, level.food_clearance.get(kind, 0))
                    if kind == "qw" and o["kind"] == "food" and not pipe_at(level, o["X"], 40):
                        reach = FROG_REACH_FOR_FOOD[level.direction]
                    return o["kind"] != "xw" and math.hypot(o["X"] - X, o["y"] - y) < reach

                near_food = any(too_close(o) or bodies_touch(kind, X, y, o["kind"], o["X"], o["y"])
                                for o in level.objects if o["kind"] in PICKUPS)
                near_hazard = any(abs(h["X"] - X) < 260 for h in level.hazards())
                if not near_food and not near_hazard:
                    if kind == "qw":
                        level.add(kind, X, y, isupgz=0)
                    else:
                        level.add(kind, X, y)
                    break
                X += 60

    for bubble in ("ys", "bs"):
        # A level may carry more bubbles than its difficulty's share (the drip storm's shields).
        n = int(desc.get("bubbles", {}).get(bubble, diff[bubble]))
        for i in range(n):
            X = X_start + (i + rng.uniform(0.25, 0.75)) * (X_end - X_start) / n
            y = _free_y(level, rng, X, BUBBLE_Y, bubble)
            if y is not None:
                level.add(bubble, X, y)

    X = X_start + rng.uniform(1.0, 2.5) * speed
    lo, hi = diff["sweet_gap_s"]
    while X < X_end:
        if not any(a <= X <= b for a, b in reserved):
            X += _sweet_line(level, rng, X, theme)
        X += rng.uniform(lo, hi) * speed
    return level
