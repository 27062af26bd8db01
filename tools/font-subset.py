#!/usr/bin/python3
"""The page's font cut to the glyphs the screen can show: code page 437 as
the code page's own table (src/text/cp437.cpp) gives its characters, and
ASCII. Written as WOFF2.

  tools/font-subset.py FONT.ttf OUT.woff2
"""
import re
import sys

from fontTools import subset


def screen_characters(table_source):
    text = open(table_source, encoding="utf-8").read()
    chars = set(range(0x20, 0x7F))
    for name in ("kLow", "kHigh"):
        body = re.search(name + r"\[\d+\] = \{(.*?)\};", text, re.S)
        if not body:
            sys.exit("font-subset: no table %s in %s" % (name, table_source))
        chars.update(int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{4})", body.group(1)))
    return sorted(chars)


def main():
    font, out = sys.argv[1], sys.argv[2]
    chars = screen_characters("src/text/cp437.cpp")
    if len(chars) < 200:
        sys.exit("font-subset: only %d characters found" % len(chars))
    opts = subset.Options()
    opts.flavor = "woff2"
    opts.layout_features = []  # a terminal grid: no ligatures, no kerning
    opts.name_IDs = ["*"]      # keeps the licence and the font's names
    opts.drop_tables += ["FFTM"]  # a font editor's time stamps
    f = subset.load_font(font, opts)
    s = subset.Subsetter(opts)
    s.populate(unicodes=chars)
    s.subset(f)
    missing = [c for c in chars if c not in f.getBestCmap()]
    if missing:
        sys.exit("font-subset: the font lacks " + ", ".join("U+%04X" % c for c in missing))
    subset.save_font(f, out, opts)


if __name__ == "__main__":
    main()
