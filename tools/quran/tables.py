"""Shared facts of the two verse tables: verse order, sura names, item framing."""

import os
import re

def shadda_first(text):
    """Puts every shadda before the vowel of its letter, the order in which the tables
    store them (editors and terminals tend to hand Arabic over in NFC, vowel first)."""
    return re.sub('([\u064b-\u0650])\u0651', '\u0651\\1', text)


HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, 'data')

# Verses per sura in the Kufan count (6236 verses).
VERSE_COUNTS = [
    7, 286, 200, 176, 120, 165, 206, 75, 129, 109, 123, 111, 43, 52, 99, 128, 111, 110, 98, 135,
    112, 78, 118, 64, 77, 227, 93, 88, 69, 60, 34, 30, 73, 54, 45, 83, 182, 88, 75, 85,
    54, 53, 89, 59, 37, 35, 38, 29, 18, 45, 60, 49, 62, 55, 78, 96, 29, 22, 24, 13,
    14, 11, 11, 18, 12, 12, 30, 52, 52, 44, 28, 28, 20, 56, 40, 31, 50, 40, 46, 42,
    29, 19, 36, 25, 22, 17, 19, 26, 30, 20, 15, 21, 11, 8, 8, 19, 5, 8, 8, 11,
    11, 8, 3, 9, 5, 4, 7, 3, 6, 3, 5, 4, 5, 6]
assert len(VERSE_COUNTS) == 114 and sum(VERSE_COUNTS) == 6236

SURA_START = [0]
for _c in VERSE_COUNTS:
    SURA_START.append(SURA_START[-1] + _c)

VERSES = [(s + 1, v + 1) for s in range(114) for v in range(VERSE_COUNTS[s])]


def index_of(sura, verse):
    if not (1 <= sura <= 114 and 1 <= verse <= VERSE_COUNTS[sura - 1]):
        raise ValueError('no verse %d:%d' % (sura, verse))
    return SURA_START[sura - 1] + verse - 1


def parse_ref(ref):
    s, v = ref.split(':')
    return int(s), int(v)


BASMALA = shadda_first('بِسْمِ اللّهِ الرَّحْمنِ الرَّحِيمِ')
assert len(BASMALA) == 35

# Items whose label is parted from the verse by one blank instead of two.
ONE_BLANK_EXTRA = {(2, 55), (2, 63), (2, 107), (2, 112), (97, 2)}

# Loader slices: (first index, last index).
VOCALISED_SLICES = [(0, 281), (282, 575), (576, 853), (854, 1175), (1176, 1489), (1490, 1865),
                    (1866, 2260), (2261, 2717), (2718, 3202), (3203, 3569), (3570, 4068),
                    (4069, 4490), (4491, 5010), (5011, 5453), (5454, 6235)]
PLAIN_SLICES = [(0, 517), (518, 1039), (1040, 1636), (1637, 2387), (2388, 3250),
                (3251, 4060), (4061, 4887), (4888, 6041), (6042, 6235)]


def read_tsv(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            rows.append(line.split('\t'))
    return rows


def sura_names():
    """(list name, label name) per sura, index 0 = sura 1."""
    rows = read_tsv(os.path.join(DATA, 'sura_names.tsv'))
    assert [int(r[0]) for r in rows] == list(range(1, 115))
    return [(r[1], r[2]) for r in rows]


def has_basmala(sura, verse):
    return verse == 1 and sura not in (1, 9)


def separator(sura, verse):
    return ' ' if (verse == 1 and sura != 1) or (sura, verse) in ONE_BLANK_EXTRA else '  '


def vocalised_item(sura, verse, text, label_name):
    field = text
    if has_basmala(sura, verse):
        field = BASMALA + ' ' + text
    return ' ' + field + separator(sura, verse) + '- ' + label_name + ' - الآية - ' + str(verse) + '  '


def unescape(field):
    return re.sub(r'\\u([0-9a-fA-F]{4})', lambda m: chr(int(m.group(1), 16)), field)


def vocalised_fixes():
    """{(sura, verse): (source fixes, display fixes)}"""
    out = {}
    for ref, stage, src, dst in read_tsv(os.path.join(DATA, 'vocalised_fixes.tsv')):
        key = parse_ref(ref)
        entry = out.setdefault(key, ([], []))
        if stage not in ('source', 'display'):
            raise ValueError('bad stage %r' % stage)
        entry[0 if stage == 'source' else 1].append((shadda_first(unescape(src)), shadda_first(unescape(dst))))
    return out
