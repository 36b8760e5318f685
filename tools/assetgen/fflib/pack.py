"""Deterministic shelf packer for sheet frames."""

PAD = 2


def pack(sizes):
    """Places named (w, h) boxes on shelves; returns ({name: (x, y)}, (width, height)).

    Tallest first, then by name, so the layout depends only on the frames themselves."""
    if not sizes:
        return {}, (1, 1)
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    area = sum((w + PAD) * (h + PAD) for w, h in sizes.values())
    widest = max(w for w, _ in sizes.values()) + PAD
    width = 64
    while width < widest or width * width < area * 1.3:
        width *= 2
    places = {}
    x = y = shelf = 0
    for name in order:
        w, h = sizes[name]
        if x + w + PAD > width:
            x, y, shelf = 0, y + shelf, 0
        places[name] = (x + PAD // 2, y + PAD // 2)
        x += w + PAD
        shelf = max(shelf, h + PAD)
    height = y + shelf
    height = (height + 3) // 4 * 4
    return places, (width, height)
