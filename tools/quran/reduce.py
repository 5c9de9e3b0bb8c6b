"""Reduction of the Uthmani source text to the display repertoire.

The display table uses only the letters U+0621..U+063A, U+0641..U+064A, the eight
marks U+064B..U+0652 and single blanks, with the shadda stored before its vowel.
Suras 1 to 17 are written in the older style (divine name with a bare shadda,
lam-alif with its marks behind the alif, sukun on the silent alif of a plural
verb); from 18:1 on the newer style.
"""

import re

FATHATAN, DAMMATAN, KASRATAN = '\u064b', '\u064c', '\u064d'
FATHA, DAMMA, KASRA = '\u064e', '\u064f', '\u0650'
SHADDA, SUKUN = '\u0651', '\u0652'
MADDA = '\u0653'
HAMZA_ABOVE = '\u0654'
SUPERSCRIPT_ALIF = '\u0670'
TATWEEL = '\u0640'
# Private code points used while reducing.
SILENT = '\ue000'        # the source's rounded zero (U+0652) over a silent letter
HAMZA_TATWEEL = '\ue001'  # a hamza written on a tatweel; its seat follows from the vowels

VOWELS = {FATHATAN, DAMMATAN, KASRATAN, FATHA, DAMMA, KASRA}
MARKS = set('\u064b\u064c\u064d\u064e\u064f\u0650\u0651\u0652') | {MADDA, SUPERSCRIPT_ALIF, SILENT}
PREFIX_LETTERS = set('وفبلكأ')

# Pause, section and decoration signs that the display text leaves out.
DROPPED_SIGNS = re.compile('[\u06d6-\u06db\u06de\u06e9\u06ea-\u06ec\u06e4\u065c\u06e0\u06e3]')

# Words written without the alif of their long a; matched on the bare letters.
NO_ALIF_WORDS = ('ذلك', 'هذا', 'هذه', 'هؤلا', 'لكن', 'إله', 'رحمن', 'أولئك', 'أولىئك',
                 'إسحق', 'هكذا')

LAST_OLD_STYLE_SURA = 17


def bare(text):
    """The letters of a word without marks."""
    return ''.join(c for c in text if c not in MARKS and c not in VOWELS)


class Cluster:
    __slots__ = ('base', 'marks')

    def __init__(self, base, marks=None):
        self.base = base
        self.marks = list(marks or [])

    def vowel(self):
        for m in self.marks:
            if m in VOWELS:
                return m
        return None

    def has(self, mark):
        return mark in self.marks

    def drop(self, *marks):
        self.marks = [m for m in self.marks if m not in marks]

    def text(self):
        # Shadda first, then the vowel or sukun: the stored order of the tables.
        order = {SHADDA: 0}
        return self.base + ''.join(sorted(self.marks, key=lambda m: order.get(m, 1)))


def clusters_of(word):
    out = []
    for ch in word:
        if ch in MARKS or ch in VOWELS or ch == HAMZA_ABOVE:
            if not out:
                raise ValueError('mark without a letter in %r' % word)
            if ch == HAMZA_ABOVE:
                if out[-1].base != TATWEEL:
                    raise ValueError('hamza above outside a tatweel in %r' % word)
                out[-1].base = HAMZA_TATWEEL
            else:
                out[-1].marks.append(ch)
        else:
            out.append(Cluster(ch))
    return out


def is_prefix_run(cls, end):
    """True when clusters[0:end] are at most three one-letter prefixes."""
    if end > 3:
        return False
    for c in cls[:end]:
        marks = [m for m in c.marks if m != SHADDA]
        if c.base not in PREFIX_LETTERS or len(marks) != 1 or marks[0] not in (FATHA, KASRA):
            return False
    return True


def prepare_source_verse(text, sura, verse):
    """String-level steps on a source verse before it is split into words."""
    # The small seen on sad makes it seen in two verses, elsewhere it only hints.
    if (sura, verse) in ((2, 245), (7, 69)):
        text = text.replace('\u0635\u06dc', '\u0633')
    text = text.replace('\u06dc', '')
    text = DROPPED_SIGNS.sub('', text)
    text = text.replace('\u0652', SILENT).replace('\u06e1', SUKUN)
    # Open tanwin.
    text = text.replace('\u0657', FATHATAN).replace('\u065e', DAMMATAN).replace('\u0656', KASRATAN)
    # Small meem: a vowel before it is a tanwin, after a nun it is only a reading hint.
    text = re.sub('([\u064e\u064f\u0650])[\u06e2\u06ed]',
                  lambda m: {FATHA: FATHATAN, DAMMA: DAMMATAN, KASRA: KASRATAN}[m.group(1)], text)
    text = re.sub('[\u06e2\u06ed]', '', text)
    # Hamza below on yeh or waw.
    text = text.replace('\u064a\u0655', '\u0626').replace('\u0648\u0655', '\u0624')
    text = text.replace('\u0671', '\u0627')
    # Small waw and yeh: silent after a final pronoun ha, full letters elsewhere.
    text = re.sub('(\u0647[\u064e\u064f\u0650])[\u06e5\u06e6]' + MADDA + '?(?=\\s|$)', r'\1', text)
    text = text.replace(TATWEEL + '\u06e7', '\u064a').replace('\u06e7', '\u064a')
    text = text.replace('\u06e5', '\u0648').replace('\u06e6', '\u064a')
    text = text.replace(TATWEEL + '\u06e8', '\u0646')
    return text


def split_vocative(word):
    """A word that begins with the vocative ya is written as يَا and the rest."""
    m = re.match('^((?:[\u0648\u0641]\u064e)?)\u064a\u064e' + TATWEEL + '?' + SUPERSCRIPT_ALIF + MADDA + '?', word)
    if m and len(word) > m.end():
        return [m.group(1) + '\u064a\u064e\u0627', word[m.end():]]
    return [word]


def reduce_word(word, old_style, sura, verse):
    word = word.replace(TATWEEL + SUPERSCRIPT_ALIF, SUPERSCRIPT_ALIF)
    cls = clusters_of(word)
    letters = bare(word).replace(TATWEEL, '').replace(HAMZA_ABOVE, '')

    no_alif = any(w in letters for w in NO_ALIF_WORDS) or (sura, verse) == (1, 4)

    # Superscript alif.
    i = 0
    while i < len(cls):
        c = cls[i]
        if c.has(SUPERSCRIPT_ALIF):
            had_madda = c.has(MADDA)
            c.drop(SUPERSCRIPT_ALIF)
            last_letter = all(x.base == TATWEEL for x in cls[i + 1:])
            if c.base == '\u0649':
                c.drop(MADDA)
                if not last_letter:
                    c.base = '\u0627'
            elif c.base == '\u0648' and c.vowel() is None:
                c.base = '\u0627'
                c.drop(MADDA)
                if had_madda:
                    c.marks.append(MADDA)
            elif no_alif:
                c.drop(MADDA)
            else:
                c.drop(MADDA)
                cls.insert(i + 1, Cluster('\u0627', [MADDA] if had_madda else []))
                i += 1
        i += 1

    # Madda.
    for i, c in enumerate(cls):
        if not c.has(MADDA):
            continue
        c.drop(MADDA)
        if c.base == '\u0623':
            c.base = '\u0622'
        elif c.base == '\u0627' and old_style and i + 1 < len(cls):
            nxt = cls[i + 1]
            if nxt.base in ('\u0626', '\u0624', '\u0623') or nxt.has(SHADDA):
                c.base = '\u0622'

    # Hamza on a tatweel and on the line.
    i = 0
    while i < len(cls):
        c = cls[i]
        prev = cls[i - 1] if i > 0 else None
        nxt = cls[i + 1] if i + 1 < len(cls) else None
        own = c.vowel()
        if c.base == HAMZA_TATWEEL:
            prev_vowel = prev.vowel() if prev else None
            if own == FATHA and nxt is not None and nxt.base == '\u0627' and not nxt.marks:
                if is_prefix_run(cls, i) or not (prev_vowel in (KASRA, KASRATAN) or (prev and prev.base == '\u064a')):
                    c.base = '\u0622'
                    c.drop(FATHA)
                    del cls[i + 1]
                    i += 1
                    continue
            if own in (KASRA, KASRATAN) or prev_vowel in (KASRA, KASRATAN) or (prev and prev.base == '\u064a'):
                c.base = '\u0626'
            elif own in (DAMMA, DAMMATAN) or prev_vowel in (DAMMA, DAMMATAN):
                c.base = '\u0624'
            else:
                c.base = '\u0623'
        elif c.base == '\u0621':
            if i == 0 or is_prefix_run(cls, i):
                if own == FATHA and nxt is not None and nxt.base == '\u0627' and not nxt.marks:
                    c.base = '\u0622'
                    c.drop(FATHA)
                    del cls[i + 1]
                elif own in (KASRA, KASRATAN):
                    c.base = '\u0625'
                elif own is not None:
                    c.base = '\u0623'
            elif own == DAMMA and nxt is not None and nxt.base == '\u0648' and \
                    not (prev and prev.vowel() == DAMMA):
                c.base = '\u0624'
            elif prev is not None and prev.base in ('\u0627', '\u0622'):
                if own == KASRA and nxt is not None and SILENT not in nxt.marks:
                    c.base = '\u0626'
                else:
                    c.marks = []
            elif own == FATHA and nxt is not None and nxt.base == '\u0627' and not nxt.marks:
                c.base = '\u0622'
                c.drop(FATHA)
                del cls[i + 1]
        elif c.base == '\u0625' and i > 0 and prev.vowel() == FATHA and not is_prefix_run(cls, i) \
                and any(SILENT not in x.marks for x in cls[i + 1:]):
            c.base = '\u0626'
        i += 1

    # A final waw seat with a silent alif behind it: the ordinary final hamza.
    if len(cls) >= 3 and cls[-1].base == '\u0627' and cls[-1].marks == [SILENT] and cls[-2].base == '\u0624':
        del cls[-1]
        h, before = cls[-1], cls[-2]
        if before.base in ('\u0627', '\u0622'):
            h.base = '\u0621'
            h.marks = []
        else:
            pv = before.vowel()
            h.base = {FATHA: '\u0623', KASRA: '\u0626', DAMMA: '\u0624'}.get(pv, '\u0621')

    # Silent letters.
    i = 0
    while i < len(cls):
        c = cls[i]
        if SILENT not in c.marks:
            i += 1
            continue
        c.drop(SILENT)
        prev = cls[i - 1] if i > 0 else None
        last = i == len(cls) - 1
        if c.base == '\u0627' and last and prev is not None and prev.base == '\u0648' and prev.vowel() is None:
            if old_style:
                c.marks = [SUKUN]
            i += 1
        elif c.base == '\u0648' and prev is not None and prev.base == '\u0623' and prev.vowel() == DAMMA:
            c.marks = [SUKUN]
            i += 1
        elif c.base == '\u0627' and 'مائ' in letters:
            i += 1
        else:
            del cls[i]

    # An accusative ending on a hamza seated on alif takes no further alif (خَطَأً).
    if len(cls) >= 2 and cls[-1].base == '\u0627' and not cls[-1].marks and \
            cls[-2].base == '\u0623' and cls[-2].marks == [FATHATAN]:
        del cls[-1]

    # A plural waw behind a hamza seat that the Uthmani spelling leaves without its alif.
    if len(cls) >= 2 and cls[-1].base == '\u0648' and not cls[-1].marks and \
            cls[-2].base == '\u0624' and cls[-2].marks == [DAMMA]:
        cls.append(Cluster('\u0627', [SUKUN] if old_style else []))

    # Leftover tatweels carry nothing.
    cls = [c for c in cls if c.base != TATWEEL]

    text = ''.join(c.text() for c in cls)

    # One lam in the Uthmani spelling, two in the ordinary one.
    text = re.sub('^((?:[وفبلك][\u064e\u0650])*)\u0627\u0644(?=\u0651\u064e(?:\u064a\u0652\u0644|[\u0627\u0622]\u062a\u0650\u064a|[\u0627\u0622]\u0626\u0650\u064a|\u0630\u064e\u0627\u0646\u0650|\u0630\u064e\u064a\u0652\u0646\u0650))',
                  '\\1\u0627\u0644\u0644', text)

    # Uthmani رءا and نـٔا at a word's end are the verbs رأى and نأى.
    text = re.sub('([\u0631\u0646]\u0651?\u064e)\u0622$', '\\1\u0623\u064e\u0649', text)

    if old_style:
        text = old_style_word(text)
    return text


def old_style_word(text):
    cls = clusters_of(text)
    letters = bare(text)
    # Divine name: shadda alone on its doubled lam.
    if letters.endswith('لله') and len(cls) >= 2 and cls[-2].base == '\u0644' and cls[-2].has(SHADDA):
        cls[-2].marks = [SHADDA]
    if letters.endswith('رحمن'):
        for c in cls:
            if c.base == '\u0645':
                c.drop(FATHA)
    # Lam-alif: the lam's marks stand behind a plain alif and vanish before a hamza or madda alif.
    for i in range(len(cls) - 1):
        c, n = cls[i], cls[i + 1]
        if c.base != '\u0644' or not c.marks:
            continue
        if n.base == '\u0627' and not n.marks:
            n.marks = c.marks
            c.marks = []
        elif n.base in ('\u0623', '\u0625', '\u0622'):
            c.marks = []
    return ''.join(c.text() for c in cls)


def apply_fixes(text, fixes, where):
    for src, dst in fixes:
        if src not in text:
            raise ValueError('%s: fix %r not found in %r' % (where, src, text))
        text = text.replace(src, dst, 1)
    return text


def reduce_verse(text, sura, verse, source_fixes=(), display_fixes=(), old_style=None):
    """The display verse text of one source verse; the style follows the sura unless given."""
    if old_style is None:
        old_style = sura <= LAST_OLD_STYLE_SURA
    text = apply_fixes(text, source_fixes, '%d:%d' % (sura, verse))
    text = prepare_source_verse(text, sura, verse)
    words = []
    for w in text.split(' '):
        if not w:
            continue
        for part in split_vocative(w):
            r = reduce_word(part, old_style, sura, verse)
            if r:
                words.append(r)
    return apply_fixes(' '.join(words), display_fixes, '%d:%d' % (sura, verse))
