"""Writes an actor as an .ExportJson armature file (the engine's documented skeletal format)."""
import json
import math
import os

from .actor import pose
from .raster import ArtError


def _r(v):
    # Fixed rounding keeps the files stable and diff-friendly.
    v = round(float(v), 3)
    return 0 if v == 0 else (int(v) if v.is_integer() else v)


def normalised_pivots(act, part_info):
    """Per bone, its pivot normalised over the untrimmed frame, y up; every display must agree."""
    out = {}
    for b in act.bones:
        piv = None
        for disp in b.get("displays", []):
            (w, h), (px, py) = part_info[disp]["size"], part_info[disp]["pivot"]
            p = (round(px / w, 4), round(1.0 - py / h, 4))
            if piv is not None and abs(piv[0] - p[0]) > 0.002 or piv is not None and abs(piv[1] - p[1]) > 0.002:
                raise ArtError(f"{act.path}: bone '{b['name']}' shows frames with different pivots ({disp})")
            piv = piv or p
        out[b["name"]] = piv or (0.5, 0.5)
    return out


def bounds(act, part_info, trims):
    """The art's rectangle in armature space: the setup pose, hidden bones and effects left out."""
    if "bounds" in act.raw:
        return act.raw["bounds"]
    xs, ys = [], []
    for b, m, alpha, part in pose(act, None, 0):
        if part is None or alpha <= 0 or b.get("nobounds"):
            continue
        (w, h), (px, py) = part_info[part]["size"], part_info[part]["pivot"]
        left, top, tw, th = trims[part]
        for u, v in ((left, top), (left + tw, top), (left, top + th), (left + tw, top + th)):
            lx, ly = u - px, py - v
            xs.append(m[0] * lx + m[2] * ly + m[4])
            ys.append(m[1] * lx + m[3] * ly + m[5])
    if not xs:
        raise ArtError(f"{act.path}: nothing visible in the setup pose, so no bounds")
    x0, y0 = math.floor(min(xs)), math.floor(min(ys))
    return [x0, y0, math.ceil(max(xs)) - x0, math.ceil(max(ys)) - y0]


def write(act, part_info, trims, out_dir):
    """Writes <dir>/<name>.ExportJson next to its sheet."""
    pivots = normalised_pivots(act, part_info)
    sheet = os.path.basename(act.sheet_base())
    setup = {b["name"]: b for b in act.bones}
    bones = []
    for i, b in enumerate(act.bones):
        disp = b.get("displays", [])
        d = b.get("display", 0)
        entry = {"name": b["name"], "parent": b.get("parent", ""), "z": int(b.get("z", i)),
                 "frame": act.frame_name(disp[d]) if disp else None,
                 "pivot": [_r(pivots[b["name"]][0]), _r(pivots[b["name"]][1])],
                 "x": _r(b.get("x", 0)), "y": _r(b.get("y", 0)), "rotation": _r(b.get("rot", 0)),
                 "scaleX": _r(b.get("sx", 1)), "scaleY": _r(b.get("sy", 1)),
                 "opacity": _r(255 * b.get("alpha", 1.0))}
        bones.append(entry)
    moves = []
    for m in act.movements:
        tracks = {}
        for bone, track in sorted(m["tracks"].items()):
            b = setup[bone]
            disp = b.get("displays", [])
            keys = []
            for f, v in track:
                k = {"frame": f,
                     "x": _r(b.get("x", 0) + v["x"]), "y": _r(b.get("y", 0) + v["y"]),
                     "rotation": _r(b.get("rot", 0) + v["rot"]),
                     "scaleX": _r(b.get("sx", 1) * v["sx"]), "scaleY": _r(b.get("sy", 1) * v["sy"]),
                     "opacity": _r(255 * (b.get("alpha", 1.0) if v["alpha"] is None else max(0.0, min(1.0, v["alpha"]))))}
                if v["d"] is not None:
                    if not 0 <= v["d"] < len(disp):
                        raise ArtError(f"{act.path}: movement {m['name']}: bone '{bone}' has no display {v['d']}")
                    k["display"] = act.frame_name(disp[v["d"]])
                keys.append(k)
            tracks[bone] = keys
        moves.append({"name": m["name"], "duration": m["frames"], "loop": m["loop"], "bones": tracks})
    doc = {"format": "flyfeast-armature", "version": 1, "name": act.name, "frameRate": act.fps,
           "sheets": [{"plist": sheet + ".plist", "image": sheet + ".png"}],
           "bounds": bounds(act, part_info, trims), "bones": bones, "movements": moves}
    path = os.path.join(out_dir, act.folder, act.name + ".ExportJson")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1, sort_keys=False)
        f.write("\n")
