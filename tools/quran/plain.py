"""The plain search table: the build rule and its deviation places.

Item k is built from the verse text of the newer-style reduction of verse k: marks
U+064B..U+0652 removed, the Basmala before verse 1 dropped, one blank between words and
one at each end.  The places listed in data/plain_places.tsv then rewrite runs of words
where the search table writes them otherwise.
"""

import os
import re

import tables

MARKS = re.compile('[\u064b-\u0652]')

KINDS = ('conjunction', 'aw', 'split', 'join', 'letters', 'tatweel', 'punctuation', 'blanks',
         'conj_one_table', 'conj_seq', 'conj_verse')

# Words that begin with a waw of their own root, not with the conjunction.
ROOT_WAW = None


def root_waw_words():
    global ROOT_WAW
    if ROOT_WAW is None:
        with open(os.path.join(tables.DATA, 'root_waw.txt'), encoding='utf-8') as f:
            ROOT_WAW = {w.strip() for w in f if w.strip() and not w.startswith('#')}
    return ROOT_WAW


def is_conjunction_word(word):
    return len(word) > 1 and word[0] == 'و' and word not in root_waw_words()


def detach_sequence(words, followers, where, report):
    """conj_seq: the conjunction stands apart before each listed word, in verse order."""
    pos = 0
    for f in followers:
        for i in range(pos, len(words)):
            if words[i] == 'و' + f:
                words[i:i + 1] = ['و', f]
                pos = i + 2
                break
        else:
            report.append('ERROR %s: no conjunction before %r after word %d in %r' % (where, f, pos, ' '.join(words)))


def detach_all(words, exceptions, expected, where, report):
    """conj_verse: every conjunction of the verse stands apart except the listed words."""
    keep = set()
    for e in exceptions:
        w, _, occ = e.partition('#')
        found = [i for i, x in enumerate(words) if x == w]
        if not found:
            report.append('ERROR %s: kept word %r not in %r' % (where, w, ' '.join(words)))
            continue
        keep.update(pick(occ or 'all', found, where))
    n = 0
    for i in reversed(range(len(words))):
        if i not in keep and is_conjunction_word(words[i]):
            words[i:i + 1] = ['و', words[i][1:]]
            n += 1
    if n != expected:
        report.append('ERROR %s: %d conjunctions apart, %d stated: %s' % (where, n, expected, ' '.join(words)))


class Place:
    __slots__ = ('ref', 'kind', 'words', 'twin', 'which', 'source', 'line')

    def __init__(self, ref, kind, words, twin, which, source, line):
        self.ref, self.kind, self.words, self.twin = ref, kind, words, twin
        self.which, self.source, self.line = which, source, line

    def twin_words(self):
        if self.twin:
            return self.twin
        if self.kind == 'conjunction':
            return re.sub(r'(^| )و ', r'\1و', self.words)
        if self.kind == 'aw':
            return re.sub(r'(^| )أو ', r'\1أو', self.words)
        if self.kind == 'tatweel':
            return self.words.replace('\u0640', '')
        if self.kind == 'punctuation':
            return self.words.rsplit(' ', 1)[0]
        if self.kind == 'blanks':
            return re.sub(' +', ' ', self.words)
        raise ValueError('%s: place of kind %s needs the twin words' % (self.ref, self.kind))


def load_places(path=None):
    path = path or os.path.join(tables.DATA, 'plain_places.tsv')
    places = {}
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cols = line.split('\t')
            while len(cols) < 6:
                cols.append('')
            ref, kind, words, twin, which, source = cols[:6]
            if kind not in KINDS:
                raise ValueError('line %d: unknown kind %r' % (n, kind))
            key = tables.parse_ref(ref)
            places.setdefault(key, []).append(
                Place(key, kind, tables.unescape(words), tables.unescape(twin), which or 'all', source, n))
    return places


def rule_text(verse_text, sura, verse):
    """The build rule: marks removed, Basmala of a sura's verse 1 dropped."""
    text = MARKS.sub('', verse_text)
    words = text.split()
    if verse == 1 and words[:4] == ['بسم', 'الله', 'الرحمن', 'الرحيم'] and (sura, verse) != (1, 1):
        words = words[4:]
    return words


def find_runs(words, pattern):
    """Start positions of the word run `pattern` (a list of words) in `words`."""
    n = len(pattern)
    return [i for i in range(len(words) - n + 1) if words[i:i + n] == pattern]


def pick(which, found, where):
    if which == 'all':
        return found
    wanted = [int(x) for x in which.split(',')]
    if max(wanted) > len(found):
        raise ValueError('%s: occurrence %s of %d' % (where, which, len(found)))
    return [found[k - 1] for k in wanted]


def apply_places(words, places, report):
    """Applies the places of one item to its rule words.  Returns the item text."""
    where = '%d:%d' % places[0].ref if places else ''
    runs = []   # (left word index, blanks) for runs of blanks, applied last
    tokens = []  # (word index, token)
    order = {'conj_seq': 1, 'conj_verse': 1, 'conjunction': 2, 'punctuation': 3, 'blanks': 3}
    for p in sorted(places, key=lambda p: order.get(p.kind, 0)):
        if p.kind in ('blanks', 'punctuation'):
            continue
        if p.kind == 'conj_seq':
            detach_sequence(words, p.words.split('|'), where, report)
            continue
        if p.kind == 'conj_verse':
            detach_all(words, [w for w in p.words.split('|') if w], int(p.which), where, report)
            continue
        twin = p.twin_words().split(' ')
        new = p.words.split(' ')
        found = find_runs(words, twin)
        if not found:
            if find_runs(words, new):
                report.append('%s: place %r already holds (line %d)' % (where, p.words, p.line))
                continue
            report.append('ERROR %s: twin words %r of place %r not found in %r (line %d)'
                          % (where, ' '.join(twin), p.words, ' '.join(words), p.line))
            continue
        if p.which == 'all' and len(found) > 1:
            report.append('%s: place %r applies %d times (line %d)' % (where, p.words, len(found), p.line))
        for start in sorted(pick(p.which, found, where), reverse=True):
            words[start:start + len(twin)] = new
    for p in places:
        if p.kind == 'punctuation':
            before, token = p.words.rsplit(' ', 1)
            found = [i for i, w in enumerate(words) if w == before]
            if not found:
                report.append('ERROR %s: word %r of token not found (line %d)' % (where, before, p.line))
                continue
            at = found[-1] if p.which == 'all' else pick(p.which, found, where)[0]
            tokens.append((at, token))
    for at, token in sorted(tokens, reverse=True):
        words.insert(at + 1, token)
    for p in places:
        if p.kind != 'blanks':
            continue
        m = re.match(r'^(\S+)( +)(\S+)$', p.words)
        if not m:
            raise ValueError('%s: run of blanks %r' % (where, p.words))
        left, gap, right = m.groups()
        found = [i for i in range(len(words) - 1) if words[i] == left and words[i + 1] == right]
        if not found:
            report.append('ERROR %s: words of run %r not found in %r (line %d)' % (where, p.words, ' '.join(words), p.line))
            continue
        for i in pick(p.which, found, where):
            runs.append((i, gap))
    gaps = [' '] * (len(words) - 1)
    for i, gap in runs:
        gaps[i] = gap
    out = words[0] if words else ''
    for i in range(1, len(words)):
        out += gaps[i - 1] + words[i]
    return ' ' + out + ' '


def build(verse_texts, places, report):
    """verse_texts: newer-style display verse texts (without Basmala prefix or label)."""
    items = []
    for (sura, verse), text in zip(tables.VERSES, verse_texts):
        words = rule_text(text, sura, verse)
        items.append(apply_places(words, places.get((sura, verse), []), report))
    return items
