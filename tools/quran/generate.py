#!/usr/bin/env python3
"""Builds the two verse tables of the Quran reader from the quran-json package.

    tools/quran/fetch-source.sh          # once: npm package into tools/quran/.source/
    python3 tools/quran/generate.py      # writes src/quran/text/*.txt and checks them

Outputs (UTF-8, LF, one item per line, in verse order):
    src/quran/text/vocalised.txt         display table, 6236 items
    src/quran/text/plain.txt             search table, 6236 items
    src/quran/text/long_verse_pieces.txt the three pieces of item 288

After writing, the tables are checked against every item that is quoted whole
(tests/data/qurantext/quoted_*.tsv) and every stated figure
(tests/data/qurantext/figures.tsv); differences are printed with their tolerance.
The exit status is 1 when a figure falls outside its tolerance or a quoted item that
is not marked as a known difference does not match.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import checks  # noqa: E402
import plain  # noqa: E402
import reduce  # noqa: E402
import tables  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_SOURCE = os.path.join(HERE, '.source', 'node_modules', 'quran-json', 'dist', 'quran.json')
OUT_DIR = os.path.join(REPO, 'src', 'quran', 'text')
LONG_VERSE_INDEX = 288
LONG_VERSE_PIECES = (439, 509, 215)


def load_source(path):
    with open(path, encoding='utf-8') as f:
        suras = json.load(f)
    if len(suras) != 114:
        raise SystemExit('%s: expected 114 suras' % path)
    verses = []
    for s, sura in enumerate(suras, 1):
        if sura['id'] != s or len(sura['verses']) != tables.VERSE_COUNTS[s - 1]:
            raise SystemExit('%s: sura %d does not have the standard count' % (path, s))
        for v, verse in enumerate(sura['verses'], 1):
            if verse['id'] != v:
                raise SystemExit('%s: verse %d:%d out of order' % (path, s, v))
            verses.append(verse['text'])
    return verses


def build_tables(source_verses):
    names = tables.sura_names()
    fixes = tables.vocalised_fixes()
    vocalised, newer = [], []
    for (s, v), text in zip(tables.VERSES, source_verses):
        src_fix, disp_fix = fixes.get((s, v), ((), ()))
        if (s, v) == (1, 1):
            # The opening verse is the Basmala, stored in its one fixed form.
            shown = tables.BASMALA
        else:
            shown = reduce.reduce_verse(text, s, v, src_fix, disp_fix)
        vocalised.append(tables.vocalised_item(s, v, shown, names[s - 1][1]))
        if s <= reduce.LAST_OLD_STYLE_SURA:
            newer.append(reduce.reduce_verse(text, s, v, src_fix, disp_fix, old_style=False))
        else:
            newer.append(shown)
    report = []
    plain_items = plain.build(newer, plain.load_places(), report)
    return vocalised, plain_items, report


def long_verse_pieces(item):
    """Cuts item 288 into its three stored pieces.  Each seam falls before the blank
    between two words, at the stated length or, where the reduced text puts no blank
    there, at the nearest blank."""
    a, b, c = LONG_VERSE_PIECES
    seams = []
    for stated in (a, a + b):
        blanks = [i for i, ch in enumerate(item) if ch == ' ' and 0 < i < len(item) - 30]
        seams.append(min(blanks, key=lambda i: (abs(i - stated), i)))
    pieces = [item[:seams[0]], item[seams[0]:seams[1]], item[seams[1]:]]
    assert ''.join(pieces) == item
    return pieces


def write_lines(path, lines):
    for line in lines:
        if '\n' in line or '\r' in line:
            raise SystemExit('line break inside an item')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--source', default=DEFAULT_SOURCE, help='path of quran-json dist/quran.json')
    ap.add_argument('--out', default=OUT_DIR, help='folder for the three text files')
    ap.add_argument('--verbose', action='store_true', help='also list places that needed no change')
    args = ap.parse_args()

    if not os.path.exists(args.source):
        raise SystemExit('%s not found: run tools/quran/fetch-source.sh first' % args.source)
    vocalised, plain_items, report = build_tables(load_source(args.source))

    os.makedirs(args.out, exist_ok=True)
    write_lines(os.path.join(args.out, 'vocalised.txt'), vocalised)
    write_lines(os.path.join(args.out, 'plain.txt'), plain_items)
    write_lines(os.path.join(args.out, 'long_verse_pieces.txt'), long_verse_pieces(vocalised[LONG_VERSE_INDEX]))

    errors = [line for line in report if line.startswith('ERROR')]
    for line in (report if args.verbose else errors):
        print('place:', line)
    ok = checks.run(vocalised, plain_items, os.path.join(REPO, 'tests', 'data', 'qurantext'))
    sys.exit(0 if ok and not errors else 1)


if __name__ == '__main__':
    main()
