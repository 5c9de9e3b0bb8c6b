"""Checks the generated tables against the items quoted whole and the stated figures.

The same fixtures drive the C++ tests (tests/qurantext/), so both sides measure alike:
  quoted_vocalised.tsv  index, verse, display item quoted whole
  quoted_plain.tsv      index, verse, search item quoted whole
  known_differences.tsv table, index, why: quoted items the tables do not reproduce
  figures.tsv           table, measure, argument, first, last, stated, tolerance
"""

import os
import re
import unicodedata

import tables

DIVINE_NAME = re.compile('^[وفبتأآ]*(?:ال|ل)لهم?$')


def bare_letters(word):
    return re.sub('[\u064b-\u0652]', '', word)


LABEL = re.compile(r' {1,2}- [^-]+ - الآية - \d+  $')


def verse_field(item):
    return LABEL.sub('', item)[1:]


def measure(items, table, what, arg, first, last, table_pair=None):
    """One figure of a table over the items first..last (inclusive)."""
    its = items[first:last + 1]
    if what == 'items':
        return len(its)
    if what == 'chars':
        return sum(len(x) for x in its)
    if what == 'blanks':
        return sum(x.count(' ') for x in its)
    if what == 'words':
        if table == 'vocalised':
            return sum(len(verse_field(x).split()) for x in its)
        return sum(len(x.split()) for x in its)
    if what == 'words_without_basmala':
        n = 0
        for x in its:
            w = verse_field(x).split()
            if w[:4] == tables.BASMALA.split():
                w = w[4:]
            n += len(w)
        return n
    if what == 'length':
        return len(items[first])
    if what in ('longest', 'shortest'):
        lens = [len(x) for x in its]
        return max(lens) if what == 'longest' else min(lens)
    if what == 'divine_name':
        # Words holding the divine name in the verse text (the Basmala before verse 1 left
        # out) whose doubled lam carries a shadda alone (arg "bare") or a shadda and fatha.
        mark = '\u0651' + ('' if arg == 'bare' else '\u064e') + '\u0647'
        n = 0
        for x in its:
            words = verse_field(x).split()
            if words[:4] == tables.BASMALA.split() and len(words) > 4:
                words = words[4:]
            for w in words:
                if DIVINE_NAME.match(bare_letters(w)) and mark in w:
                    n += 1
        return n
    if what == 'twin_agrees':
        # Search items equal to their display twin without marks and without the Basmala of
        # verse 1; with arg "joined", after the conjunctions standing apart are joined again.
        # The twin is the display item of the same index, older writing included.
        n = 0
        for k in range(first, last + 1):
            words = re.sub('[\u064b-\u0652]', '', verse_field(table_pair[0][k])).split()
            if k != 0 and words[:4] == ['بسم', 'الله', 'الرحمن', 'الرحيم']:
                words = words[4:]
            item = table_pair[1][k]
            if arg == 'joined':
                item = re.sub(r' و (?=\S)', ' و', item)
            n += item == ' ' + ' '.join(words) + ' '
        return n
    if what == 'nfd_changed':
        return sum(1 for x in its if unicodedata.normalize('NFD', x) != x)
    if what == 'nfc_changed':
        return sum(1 for x in its if unicodedata.normalize('NFC', x) != x)
    if what == 'whole':
        pat = ' ' + arg + ' '
        return sum(1 for x in its if pat in x)
    if what == 'part':
        return sum(1 for x in its if arg in x)
    if what == 'contains':
        return sum(1 for x in its if arg in x)
    if what == 'blank_runs':
        # Runs of more than one blank inside the items ("2+"), or of exactly n blanks.
        runs = [len(m) for x in its for m in re.findall(' {2,}', x.strip(' '))]
        return len(runs) if arg == '2+' else sum(1 for r in runs if r == int(arg))
    if what == 'occurrences':
        return sum(x.count(arg) for x in its)
    if what == 'repeats':
        seen, n = set(items[:first]), 0
        for x in its:
            if x in seen:
                n += 1
            seen.add(x)
        return n
    raise ValueError('unknown measure %r' % what)


def load_figures(folder):
    rows = []
    for cols in tables.read_tsv(os.path.join(folder, 'figures.tsv')):
        table, what, arg, first, last, stated, tol = cols[:7]
        rows.append((table, what, tables.unescape(arg), int(first), int(last), int(stated), int(tol)))
    return rows


def load_quoted(folder, name):
    return [(int(i), ref, tables.unescape(text))
            for i, ref, text in tables.read_tsv(os.path.join(folder, name))]


def load_known(folder):
    return {(t, int(i)): why for t, i, why in tables.read_tsv(os.path.join(folder, 'known_differences.tsv'))}


def word_diff(a, b):
    wa, wb = a.split(' '), b.split(' ')
    if len(wa) != len(wb):
        return 'produced %d words, quoted %d' % (len(wa), len(wb))
    return ', '.join('%s / %s' % (x, y) for x, y in zip(wa, wb) if x != y)


def run(vocalised, plain_items, folder):
    ok = True
    by_table = {'vocalised': vocalised, 'plain': plain_items}
    known = load_known(folder)
    for table, name in (('vocalised', 'quoted_vocalised.tsv'), ('plain', 'quoted_plain.tsv')):
        items = by_table[table]
        quoted = load_quoted(folder, name)
        same = 0
        for idx, ref, text in quoted:
            if tables.VERSES[idx] != tables.parse_ref(ref):
                print('quoted %s item %d is not verse %s' % (table, idx, ref))
                ok = False
            if items[idx] == text:
                same += 1
                if (table, idx) in known:
                    print('quoted %s %s now matches: drop it from known_differences.tsv' % (table, ref))
                    ok = False
                continue
            tag = 'known' if (table, idx) in known else 'DIFFERS'
            if tag == 'DIFFERS':
                ok = False
            print('quoted %s %s (%d) %s: %s' % (table, ref, idx, tag, word_diff(items[idx], text)))
        print('quoted %s items: %d of %d identical' % (table, same, len(quoted)))

    print('%-9s %-22s %-14s %-11s %8s %8s %6s %5s' %
          ('table', 'measure', 'argument', 'items', 'stated', 'produced', 'diff', 'tol'))
    for table, what, arg, first, last, stated, tol in load_figures(folder):
        got = measure(by_table[table], table, what, arg, first, last, (vocalised, plain_items))
        diff = got - stated
        flag = '' if abs(diff) <= tol else '  OUT OF TOLERANCE'
        if flag:
            ok = False
        print('%-9s %-22s %-14s %5d-%-5d %8d %8d %+6d %5d%s' %
              (table, what, arg[:14], first, last, stated, got, diff, tol, flag))
    return ok
