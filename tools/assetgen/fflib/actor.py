"""Reads an actor description (bones, parts, movements built from motion clips) and bakes its keyframes."""
import json
import math
import os

from .raster import ArtError

PROPS_ADD = ("x", "y", "rot")
PROPS_MUL = ("sx", "sy", "alpha")


def load_json(path):
    """Parses a JSON source; a syntax error names the file and line."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except json.JSONDecodeError as e:
        raise ArtError(f"{path}:{e.lineno}: {e.msg}")
    except OSError as e:
        raise ArtError(f"{path}: {e.strerror}")


_KEY_PROPS = set(PROPS_ADD + PROPS_MUL)


def check_track(track, where):
    """A track is [frame, {prop: number}] pairs in rising frame order; d is a whole display index."""
    if not isinstance(track, list) or not track:
        raise ArtError(f"{where}: a track needs a list of [frame, {{...}}] keys")
    last = None
    for k in track:
        if not (isinstance(k, list) and len(k) == 2 and isinstance(k[0], (int, float)) and isinstance(k[1], dict)):
            raise ArtError(f"{where}: keys must be [frame, {{...}}] pairs, got {k!r}")
        if last is not None and k[0] < last:
            raise ArtError(f"{where}: keys out of order")
        last = k[0]
        for prop, v in k[1].items():
            if prop == "d":
                if not isinstance(v, int) or isinstance(v, bool) or v < 0:
                    raise ArtError(f"{where}: display index must be a whole number, got {v!r}")
            elif prop not in _KEY_PROPS:
                raise ArtError(f"{where}: unknown key property '{prop}'")
            elif not isinstance(v, (int, float)) or isinstance(v, bool):
                raise ArtError(f"{where}: '{prop}' must be a number, got {v!r}")


def _need(obj, key, kind, where):
    if key not in obj:
        raise ArtError(f"{where}: missing '{key}'")
    if not isinstance(obj[key], kind):
        raise ArtError(f"{where}: '{key}' has the wrong type")
    return obj[key]


class Actor:
    """One armature: its parts (SVG drawings), its bone tree and its baked movements."""

    def __init__(self, path, clips):
        self.path = path
        d = _with_template(path, load_json(path))
        self.raw = d
        self.name = _need(d, "name", str, path)
        self.folder = _need(d, "dir", str, path)
        self.palette = d.get("palette", "common")
        self.colours = d.get("colours", {})
        self.fps = d.get("fps", 30)
        self.parts = _need(d, "parts", dict, path)
        for pname, p in self.parts.items():
            _need(p, "svg", str, f"{path}: part {pname}")
            pivot = _need(p, "pivot", list, f"{path}: part {pname}")
            if len(pivot) != 2:
                raise ArtError(f"{path}: part {pname}: pivot needs two numbers")
        self.bones = _need(d, "bones", list, path)
        names = set()
        for b in self.bones:
            bn = _need(b, "name", str, path)
            if bn in names:
                raise ArtError(f"{path}: bone '{bn}' appears twice")
            parent = b.get("parent", "")
            if parent and parent not in names:
                raise ArtError(f"{path}: bone '{bn}' names parent '{parent}' before it is defined")
            for disp in b.get("displays", []):
                if disp not in self.parts:
                    raise ArtError(f"{path}: bone '{bn}' shows unknown part '{disp}'")
            for num in ("x", "y", "rot", "sx", "sy", "alpha"):
                if num in b and (not isinstance(b[num], (int, float)) or isinstance(b[num], bool)):
                    raise ArtError(f"{path}: bone '{bn}': '{num}' must be a number")
            names.add(bn)
        self.bone_names = names
        moves = _need(d, "movements", list, path)
        if not moves:
            raise ArtError(f"{path}: no movements")
        self.movements = [self._bake(m, clips) for m in moves]
        seen = set()
        for m in self.movements:
            if m["name"] in seen:
                raise ArtError(f"{path}: movement '{m['name']}' appears twice")
            seen.add(m["name"])

    def sheet_base(self):
        """Path of the sheet without extension, relative to the output folder."""
        return os.path.join(self.folder, self.name + "0")

    def frame_name(self, part):
        """Sheet frame names carry the armature's name so sheets can share the frame cache."""
        return f"{self.name}/{part}.png"

    def _bake(self, m, clips):
        where = f"{self.path}: movement {m.get('name', '?')}"
        name = _need(m, "name", str, where)
        frames = _need(m, "frames", int, where)
        if frames < 1:
            raise ArtError(f"{where}: needs at least one frame")
        # A layer is (tracks, period, hold): repeating clips wrap, held ones stop on their last key.
        layers = []
        for c in m.get("clips", []):
            if c not in clips:
                raise ArtError(f"{where}: unknown clip '{c}'")
            period, hold = clips[c]["frames"], bool(clips[c].get("hold"))
            # A looping movement must end where it starts, or every pass ends with a jump.
            if m.get("loop") and not hold and frames % period:
                raise ArtError(f"{where}: {frames} frames do not hold whole repeats of clip '{c}' ({period})")
            layers.append((clips[c]["tracks"], period, hold))
        inline = m.get("tracks", {})
        for bone in inline:
            if bone not in self.bone_names:
                raise ArtError(f"{where}: track for unknown bone '{bone}'")
            check_track(inline[bone], f"{where}, bone {bone}")
        if inline:
            layers.append((inline, frames, True))
        tracks = {}
        for bone in sorted(self.bone_names):
            used = [(t[bone], period, hold) for t, period, hold in layers if t.get(bone)]
            if not used:
                continue
            keys = {0, frames}
            for t, period, hold in used:
                start = 0
                while start < frames:
                    keys.update(start + f for f, _ in t if start + f <= frames)
                    if hold or period <= 0:
                        break
                    start += period
            track = []
            for f in sorted(keys):
                # alpha stays None unless a clip sets it: the bone's own alpha applies then.
                val = {"x": 0.0, "y": 0.0, "rot": 0.0, "sx": 1.0, "sy": 1.0, "alpha": None, "d": None}
                for t, period, hold in used:
                    v, dv = _sample(t, f, period, hold)
                    for p in PROPS_ADD:
                        val[p] += v.get(p, 0.0)
                    for p in ("sx", "sy"):
                        val[p] *= v.get(p, 1.0)
                    if "alpha" in v:
                        val["alpha"] = (1.0 if val["alpha"] is None else val["alpha"]) * v["alpha"]
                    if dv is not None:
                        val["d"] = dv
                track.append((f, val))
            tracks[bone] = track
        return {"name": name, "frames": frames, "loop": bool(m.get("loop", False)), "tracks": tracks}


def _sample(track, f, period, hold):
    """Value of a clip track at frame f; repeating clips wrap, held ones stay on their last key."""
    t = min(f, track[-1][0]) if hold or period <= 0 else f % period
    prev = track[0]
    if t <= prev[0]:
        return prev[1], prev[1].get("d")
    for k in track[1:]:
        if t <= k[0]:
            span = k[0] - prev[0]
            a = (t - prev[0]) / span if span else 1.0
            out = {}
            for p in PROPS_ADD + PROPS_MUL:
                if p not in prev[1] and p not in k[1]:
                    continue
                base = 0.0 if p in PROPS_ADD else 1.0
                out[p] = prev[1].get(p, base) + (k[1].get(p, base) - prev[1].get(p, base)) * a
            # Display swaps are steps, never blends.
            d = k[1].get("d") if t == k[0] else prev[1].get("d")
            return out, d
        prev = k
    return prev[1], prev[1].get("d")


def _with_template(path, d):
    """Fills an actor from its template: drops bones, picks and renames movements, prunes unused parts."""
    if "template" not in d:
        return d
    tpath = os.path.join(os.path.dirname(os.path.dirname(path)), "templates", d["template"] + ".json")
    t = load_json(tpath)
    out = dict(t)
    out.update({k: v for k, v in d.items() if k not in ("template", "drop_bones", "pick", "rename")})
    drop = set(d.get("drop_bones", []))
    out["bones"] = [b for b in t["bones"] if b["name"] not in drop]
    for b in out["bones"]:
        if b.get("parent") in drop:
            raise ArtError(f"{path}: cannot drop '{b['parent']}', bone '{b['name']}' hangs from it")
    moves = {m["name"]: m for m in t["movements"]}
    for n in d.get("pick", []):
        if n not in moves:
            raise ArtError(f"{path}: template {d['template']} has no movement '{n}'")
    chosen = [moves[n] for n in d["pick"]] if "pick" in d else list(t["movements"])
    rename = d.get("rename", {})
    out["movements"] = [dict(m, name=rename.get(m["name"], m["name"])) for m in chosen]
    parts = dict(t["parts"])
    parts.update(d.get("parts", {}))
    shown = {p for b in out["bones"] for p in b.get("displays", [])}
    out["parts"] = {k: v for k, v in parts.items() if k in shown}
    return out


def load_clips(path):
    """Motion clips: {name: {"frames": n, "tracks": {bone: [[frame, {prop: value}], ...]}}}."""
    d = load_json(path)
    for name, c in d.items():
        if name.startswith("_"):
            continue
        _need(c, "frames", int, f"{path}: clip {name}")
        tracks = _need(c, "tracks", dict, f"{path}: clip {name}")
        for bone, t in tracks.items():
            check_track(t, f"{path}: clip {name}, bone {bone}")
    return {k: v for k, v in d.items() if not k.startswith("_")}


def matmul(a, b):
    """Product of two affine matrices (a, b, c, d, tx, ty) with x' = a x + c y + tx."""
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def local_matrix(x, y, rot, sx, sy):
    """Bone transform in y-up points; rotation in degrees, positive clockwise."""
    r = math.radians(rot)
    c, s = math.cos(r), math.sin(r)
    return (c * sx, -s * sx, s * sy, c * sy, x, y)


def pose(actor, movement, frame):
    """World matrix, alpha and display part of every bone at a frame: [(bone, matrix, alpha, part)]."""
    world = {}
    out = []
    for b in actor.bones:
        val = {"x": 0.0, "y": 0.0, "rot": 0.0, "sx": 1.0, "sy": 1.0, "alpha": None, "d": None}
        track = movement["tracks"].get(b["name"]) if movement else None
        if track:
            val = _track_at(track, frame)
        m = local_matrix(b.get("x", 0) + val["x"], b.get("y", 0) + val["y"], b.get("rot", 0) + val["rot"],
                         b.get("sx", 1) * val["sx"], b.get("sy", 1) * val["sy"])
        parent = b.get("parent", "")
        alpha = b.get("alpha", 1.0) if val["alpha"] is None else val["alpha"]
        if parent:
            m = matmul(world[parent][0], m)
            alpha *= world[parent][1]
        world[b["name"]] = (m, alpha)
        displays = b.get("displays", [])
        d = val["d"] if val["d"] is not None else b.get("display", 0)
        part = displays[d] if displays and 0 <= d < len(displays) else None
        out.append((b, m, alpha, part))
    return out


def _track_at(track, frame):
    prev = track[0]
    if frame <= prev[0]:
        return prev[1]
    for k in track[1:]:
        if frame <= k[0]:
            a = (frame - prev[0]) / (k[0] - prev[0])
            v = {p: prev[1][p] + (k[1][p] - prev[1][p]) * a for p in PROPS_ADD + ("sx", "sy")}
            pa, ka = prev[1]["alpha"], k[1]["alpha"]
            v["alpha"] = None if pa is None and ka is None else (
                (1.0 if pa is None else pa) + ((1.0 if ka is None else ka) - (1.0 if pa is None else pa)) * a)
            v["d"] = k[1]["d"] if frame == k[0] else prev[1]["d"]
            return v
        prev = k
    return prev[1]
