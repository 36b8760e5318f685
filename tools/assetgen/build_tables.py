#!/usr/bin/env python3
"""Checks the asset tables under art/tables and writes them as the game reads them (compact JSON).

Usage: build_tables.py OUTPUT_FOLDER"""
import json
import os
import re
import sys

PROP_KEYS = {"id": int, "counts": int, "valueCoin": int, "isCoin": bool}
PROP_ROWS = 6  # the wheel's spin, then the five props


class TableError(Exception):
    """A broken table source: the message names the file, the row and the fault."""


def check_props(rows, where):
    """The price table: six rows in order, every price above 0 (the quantity dialog divides by it)."""
    if not isinstance(rows, list) or len(rows) != PROP_ROWS:
        raise TableError(f"{where}: needs {PROP_ROWS} rows, the wheel's spin and the five props")
    for i, row in enumerate(rows):
        if not isinstance(row, dict):
            raise TableError(f"{where}: row {i} is not an object")
        for key, kind in PROP_KEYS.items():
            value = row.get(key)
            # JSON true is no number here, and no number is true.
            if not isinstance(value, kind) or (kind is int and isinstance(value, bool)):
                raise TableError(f"{where}: row {i}: '{key}' must be {'true or false' if kind is bool else 'a whole number'}")
        if row["id"] != i:
            raise TableError(f"{where}: row {i} has id {row['id']}; rows go in id order")
        if row["valueCoin"] <= 0:
            raise TableError(f"{where}: row {i} costs {row['valueCoin']}; every price must be above 0")
        if row["counts"] < 1:
            raise TableError(f"{where}: row {i} sells {row['counts']} pieces; at least 1")
    return [{key: row[key] for key in PROP_KEYS} for row in rows]


def check_language(doc, where):
    """A language table: base texts to non-empty translations with no Chinese left in them."""
    if not isinstance(doc, dict):
        raise TableError(f"{where}: must be an object of texts")
    for key, value in doc.items():
        if key.startswith("_"):
            continue
        if not isinstance(value, str) or not value.strip():
            raise TableError(f"{where}: '{key}' needs a text")
        if re.search("[\u4e00-\u9fff]", value):
            raise TableError(f"{where}: the text for '{key}' is still Chinese")
    return doc


def build_languages(art_root, out):
    """Every table of art/lang, checked, as assets/lang/<language>.json."""
    folder = os.path.join(art_root, "lang")
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".json"):
            continue
        src = os.path.join(folder, name)
        try:
            with open(src, encoding="utf-8") as f:
                doc = json.load(f)
        except ValueError as e:
            raise TableError(f"{src}: not JSON: {e}")
        doc = check_language(doc, f"art/lang/{name}")
        os.makedirs(os.path.join(out, "lang"), exist_ok=True)
        with open(os.path.join(out, "lang", name), "w", encoding="utf-8", newline="\n") as f:
            f.write(json.dumps(doc, ensure_ascii=False, indent=0, sort_keys=True) + "\n")


def build(art_root, out):
    src = os.path.join(art_root, "tables", "props.json")
    try:
        with open(src, encoding="utf-8") as f:
            doc = json.load(f)
    except OSError as e:
        raise TableError(f"{src}: {e.strerror}")
    except ValueError as e:
        raise TableError(f"{src}: not JSON: {e}")
    rows = check_props(doc.get("props") if isinstance(doc, dict) else None, "art/tables/props.json")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "props.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(rows, separators=(",", ":")) + "\n")
    build_languages(art_root, out)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    try:
        build(os.path.join(root, "art"), os.path.abspath(argv[1]))
    except TableError as e:
        print(f"build_tables: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
