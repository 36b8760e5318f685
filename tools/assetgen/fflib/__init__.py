"""Shared pieces of the asset generator: rasterising, packing, sheet and animation writers."""
