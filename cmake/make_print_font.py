#!/usr/bin/env python3
"""Makes the sheet's print font from an installed CJK font collection.

CJK fonts map each Kangxi radical (U+2F00-U+2FD5) and supplementary radical (U+2E80-U+2EFF) to the
glyph of the ideograph it looks like. A PDF writer that names each glyph by the lowest code point
drawing it then writes 方 as U+2F45, so the PDF's text cannot be searched or copied. The same writer
also finds no name at all for a glyph that only a substitution reaches: the Latin 'locl' of these
faces swaps the digits after a Latin letter or a slash for glyphs outside the character map, and
"RX2025" came out as "RX". This copy of the face has no radical entries in its character map, no
glyph substitutions (a sheet needs none: the face's own glyphs are the Simplified Chinese forms)
and a family name of its own, so that it never stands in for the system's font elsewhere.
"""
import argparse
import sys

from fontTools.ttLib import TTCollection, TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable

RADICALS = [(0x2E80, 0x2EFF), (0x2F00, 0x2FDF)]


def is_radical(code):
    return any(low <= code <= high for low, high in RADICALS)


def pick_face(path, family):
    if path.lower().endswith((".ttc", ".otc")):
        for face in TTCollection(path, lazy=True).fonts:
            if face["name"].getDebugName(1) == family:
                return face
        sys.exit(f"{path}: no face of the family {family!r}")
    return TTFont(path, lazy=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="installed font file or collection")
    parser.add_argument("source_family", help="family of the face to take, e.g. 'Noto Sans CJK SC'")
    parser.add_argument("family", help="family name of the copy")
    parser.add_argument("style", help="Regular or Bold")
    parser.add_argument("output")
    args = parser.parse_args()

    font = pick_face(args.source, args.source_family)
    # The same bytes out as in, apart from the character map, the substitutions and the names;
    # no time stamp, so that the build is repeatable.
    font.recalcBBoxes = False
    font.recalcTimestamp = False
    outlines = "CFF " if "CFF " in font.reader else "glyf"
    font.getGlyphOrder()  # the character map is written by glyph names
    kept = DefaultTable(outlines)
    kept.data = font.reader[outlines]
    font.tables[outlines] = kept
    removed = 0
    for table in font["cmap"].tables:
        if table.isUnicode() and hasattr(table, "cmap"):
            radicals = [code for code in table.cmap if is_radical(code)]
            for code in radicals:
                del table.cmap[code]
            removed += len(radicals)
    if removed == 0:
        sys.exit(f"{args.source}: no radical entries found; is this a CJK font?")
    if "GSUB" in font:
        del font["GSUB"]

    names = font["name"]
    postscript = args.family.replace(" ", "") + "-" + args.style
    full = f"{args.family} {args.style}"
    # Only the names that identify the face change; copyright and licence stay as they are.
    names.names = [n for n in names.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)]
    for name_id, text in ((1, args.family), (2, args.style), (3, postscript), (4, full),
                          (6, postscript)):
        names.setName(text, name_id, 3, 1, 0x409)
    font.save(args.output)


if __name__ == "__main__":
    main()
