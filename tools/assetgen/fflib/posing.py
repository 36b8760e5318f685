"""Draws an actor's pose with PIL, for contact sheets and pictures built from actors."""
from PIL import Image

from .actor import pose


def draw_pose(act, images, movement, frame, zoom, size, centre=None, only=None):
    """One pose on a transparent cell; the armature origin sits at the cell centre.

    only, if given, picks the bones to draw (a test of the bone's description)."""
    cx, cy = centre if centre else (size[0] / 2, size[1] / 2)
    cell = Image.new("RGBA", size, (0, 0, 0, 0))
    items = pose(act, movement, frame)
    order = sorted(range(len(items)), key=lambda i: (items[i][0].get("z", i), i))
    for i in order:
        b, m, alpha, part = items[i]
        if part is None or alpha <= 0.01 or (only and not only(b)):
            continue
        img = images[part]
        px, py = act.parts[part]["pivot"]
        # Image pixel (u, v) -> cell pixel: world = M * (u - px, py - v); cell = centre + zoom * (wx, -wy).
        a, c = zoom * m[0], zoom * m[2]
        bb, d = zoom * m[1], zoom * m[3]
        fa, fb = a, -c
        fc, fd = -bb, d
        ox = cx + zoom * m[4] - fa * px - fb * py
        oy = cy - zoom * m[5] - fc * px - fd * py
        det = fa * fd - fb * fc
        if abs(det) < 1e-9:
            continue
        ia, ib, ic, id_ = fd / det, -fb / det, -fc / det, fa / det
        coeffs = (ia, ib, -(ia * ox + ib * oy), ic, id_, -(ic * ox + id_ * oy))
        layer = img.transform(size, Image.AFFINE, coeffs, resample=Image.BICUBIC)
        if alpha < 1:
            layer.putalpha(layer.getchannel("A").point(lambda v: int(v * alpha)))
        cell.alpha_composite(layer)
    return cell
