// The two verse tables: their size, the loader slices, the item framing, every item
// quoted whole and every stated figure (tests/data/qurantext/*.tsv, shared with the
// generator in tools/quran/).
#include "quran/text/VerseTables.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace VerseTables;

namespace {

// Reads a file from the shared qurantext data folder as UTF-8 and returns one list of
// tab-separated fields per line. Blank lines and lines starting with '#' are dropped, so callers
// index fields such as r[0] or r[6] directly and rely on every kept row having enough of them.
QList<QStringList> readTsv(const QString& name)
{
    const QString text = QString::fromUtf8(testsupport::readBytes(testsupport::dataDir() + "/qurantext/" + name));
    QList<QStringList> rows;
    for (const QString& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        rows.append(line.split('\t'));
    }
    return rows;
}

QString unescape(QString field)
{
    static const QRegularExpression esc(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    QRegularExpressionMatch m;
    while ((m = esc.match(field)).hasMatch())
        field.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
    return field;
}

// Gives the zero-based VerseIndex as the sura's start plus the verse minus one. Sura 2 starts at
// 7, so 2:1 is 7 and 2:275 is 281, which is the last item of display slice 1.
int indexOf(int sura, int verse) { return suraStartIndex(sura) + verse - 1; }

// Parses a "sura:verse" reference and needs both parts present. For example "4:83" gives 493 + 82
// = 575, the last index of display slice 2.
int indexOf(const QString& ref)
{
    const QStringList sv = ref.split(':');
    return indexOf(sv[0].toInt(), sv[1].toInt());
}

// The stored Basmala, as item 0 holds it (read on use: the resources register at start-up).
QString basmala() { return vocalisedVerses().value(0).mid(1, 35); }

// Builds the closing label of a display item: "- ", the name from suraLabelName, the fixed word
// between dashes, the verse number and two trailing blanks. Item endings are compared against this
// exact text.
QString label(int sura, int verse)
{
    return QStringLiteral("- ") + suraLabelName(sura) + QStringLiteral(" - الآية - ") + QString::number(verse) +
           QStringLiteral("  ");
}

// The verse field of a display item: between the leading blank and the separator before the label.
QString verseField(const QString& item)
{
    // Strips the one- or two-blank separator and the label anchored at the end of the item, after
    // which mid(1) drops the leading blank. The name part may not contain '-', which is why the
    // separator and label can be matched as one unit.
    static const QRegularExpression lbl(QStringLiteral(" {1,2}- [^-]+ - الآية - \\d+  $"));
    QString s = item;
    s.remove(lbl);
    return s.mid(1);
}

// Covers U+064B to U+0652, the Arabic harakat from fathatan to sukun, with shadda U+0651 among
// them.
bool isMark(QChar c) { return c.unicode() >= 0x064B && c.unicode() <= 0x0652; }
// Counts as letters U+0621 to U+063A and U+0641 to U+064A, so tatweel U+0640 and the unassigned
// points before it fail here.
bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x0621 && u <= 0x063A) || (u >= 0x0641 && u <= 0x064A);
}

// Removes the same mark range that isMark accepts, leaving letters and blanks, so a display word
// can be compared with its unmarked search twin.
QString bareLetters(QString w)
{
    w.remove(QRegularExpression(QStringLiteral("[\\x{064B}-\\x{0652}]")));
    return w;
}

} // namespace

// The per-sura counts must add up to VerseCount, and sura numbers outside 1 to 114 must report
// zero verses rather than fail.
TEST(VerseTables, BothTablesHoldEveryVerse)
{
    EXPECT_EQ(vocalisedVerses().size(), VerseCount);
    EXPECT_EQ(plainVerses().size(), VerseCount);
    int total = 0;
    for (int s = 1; s <= SuraCount; ++s)
        total += suraVerseCount(s);
    EXPECT_EQ(total, VerseCount);
    EXPECT_EQ(suraVerseCount(0), 0);
    EXPECT_EQ(suraVerseCount(115), 0);
}

TEST(VerseTables, SuraStartIndexTellingRows)
{
    // Each start equals the previous start plus the previous sura's count. Sura 1 has 7 verses, so
    // sura 2 starts at 7. With sura 114 starting at 6230 and the last index being 6235, sura 114
    // holds 6 verses.
    const std::map<int, int> rows = {{1, 0},     {2, 7},     {3, 293},   {4, 493},   {5, 669},   {6, 789},
                                     {7, 954},   {8, 1160},  {9, 1235},  {10, 1364}, {11, 1473}, {12, 1596},
                                     {13, 1707}, {14, 1750}, {15, 1802}, {36, 3705}, {55, 4901}, {86, 5931},
                                     {87, 5948}, {113, 6225}, {114, 6230}};
    for (const auto& [sura, start] : rows)
        EXPECT_EQ(suraStartIndex(sura), start) << "sura " << sura;
}

// Each loader slice: its first and last VerseIndex and the verses standing there.
TEST(VerseTables, LoaderSlices)
{
    // Each bound is given twice, once as a VerseIndex and once as a sura:verse reference, so the
    // slice table and suraStartIndex check each other.
    struct Case {
        bool vocalised;
        int n, first, last;
        const char* firstVerse;
        const char* lastVerse;
    };
    const Case cases[] = {
        {true, 1, 0, 281, "1:1", "2:275"},        {true, 2, 282, 575, "2:276", "4:83"},
        {true, 3, 576, 853, "4:84", "6:65"},      {true, 4, 854, 1175, "6:66", "8:16"},
        {true, 5, 1176, 1489, "8:17", "11:17"},   {true, 6, 1490, 1865, "11:18", "15:64"},
        {true, 7, 1866, 2260, "15:65", "19:11"},  {true, 8, 2261, 2717, "19:12", "23:45"},
        {true, 9, 2718, 3202, "23:46", "27:44"},  {true, 10, 3203, 3569, "27:45", "33:37"},
        {true, 11, 3570, 4068, "33:38", "39:11"}, {true, 12, 4069, 4490, "39:12", "45:18"},
        {true, 13, 4491, 5010, "45:19", "56:32"}, {true, 14, 5011, 5453, "56:33", "72:7"},
        {true, 15, 5454, 6235, "72:8", "114:6"},  {false, 1, 0, 517, "1:1", "4:25"},
        {false, 2, 518, 1039, "4:26", "7:86"},    {false, 3, 1040, 1636, "7:87", "12:41"},
        {false, 4, 1637, 2387, "12:42", "20:40"}, {false, 5, 2388, 3250, "20:41", "27:92"},
        {false, 6, 3251, 4060, "27:93", "39:3"},  {false, 7, 4061, 4887, "39:4", "54:42"},
        {false, 8, 4888, 6041, "54:43", "90:19"}, {false, 9, 6042, 6235, "90:20", "114:6"},
    };
    // These hold the index each table's next slice must start at. Reaching VerseCount after the
    // loop shows that the 15 display slices and the 9 search slices each cover the whole table
    // with no gap or overlap.
    int nextVocalised = 0, nextPlain = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 slice %2").arg(c.vocalised ? "display" : "search").arg(c.n).toStdString());
        const Slice s = c.vocalised ? vocalisedSlice(c.n) : plainSlice(c.n);
        EXPECT_EQ(s.first, c.first);
        EXPECT_EQ(s.last, c.last);
        EXPECT_EQ(s.first, indexOf(c.firstVerse));
        EXPECT_EQ(s.last, indexOf(c.lastVerse));
        // The slices follow each other without gap or overlap.
        int& next = c.vocalised ? nextVocalised : nextPlain;
        EXPECT_EQ(s.first, next);
        next = s.last + 1;
        const QStringList items = c.vocalised ? vocalisedSliceItems(c.n) : plainSliceItems(c.n);
        // This is an ASSERT so that an empty or short list never reaches first() and last() below.
        ASSERT_EQ(items.size(), s.count());
        const QStringList& table = c.vocalised ? vocalisedVerses() : plainVerses();
        EXPECT_EQ(items.first(), table[s.first]);
        EXPECT_EQ(items.last(), table[s.last]);
        // Only display items end with a label; search items end with a single blank instead.
        if (c.vocalised) {
            const QStringList fv = QString(c.firstVerse).split(':');
            const QStringList lv = QString(c.lastVerse).split(':');
            EXPECT_TRUE(items.first().endsWith(label(fv[0].toInt(), fv[1].toInt())));
            EXPECT_TRUE(items.last().endsWith(label(lv[0].toInt(), lv[1].toInt())));
        }
    }
    EXPECT_EQ(nextVocalised, VerseCount);
    EXPECT_EQ(nextPlain, VerseCount);
    // Slice numbers outside 1 to 15 for the display table and 1 to 9 for the search table give
    // empty lists.
    EXPECT_TRUE(vocalisedSliceItems(0).isEmpty());
    EXPECT_TRUE(vocalisedSliceItems(16).isEmpty());
    EXPECT_TRUE(plainSliceItems(10).isEmpty());
}

TEST(VerseTables, LongVerseIsJoinedFromThreePieces)
{
    const QStringList& pieces = longVersePieces();
    ASSERT_EQ(pieces.size(), 3);
    const QString joined = pieces.join(QString());
    // The pieces are joined with no separator. The result matches the item of 2:282, which is
    // index 7 + 281 = 288. That item is 1163 characters long.
    EXPECT_EQ(joined, vocalisedVerses()[LongVerseIndex]);
    EXPECT_EQ(joined.size(), 1163);
    // Pieces 1 and 2 each start with exactly one blank and piece 0 does not end with one, so every
    // seam falls just before the blank between two words.
    EXPECT_TRUE(pieces[1].startsWith(' ') && !pieces[1].startsWith("  "));
    EXPECT_TRUE(pieces[2].startsWith(' ') && !pieces[2].startsWith("  "));
    EXPECT_FALSE(pieces[0].endsWith(' '));
    EXPECT_TRUE(pieces[2].endsWith(QStringLiteral("  - البقرة - الآية - 282  ")));
    // The seams lie within a word's length of the stated 439 and 439 + 509 characters.
    EXPECT_LE(std::abs(int(pieces[0].size()) - 439), 2);
    // The seams sit within two characters of cumulative lengths 439 and 948 (439 + 509).
    EXPECT_LE(std::abs(int(pieces[0].size() + pieces[1].size()) - 948), 2);
    // The loader's slice holds the joined text at the item's place.
    EXPECT_EQ(vocalisedSliceItems(2).at(LongVerseIndex - 282), joined);
    // No other item is longer than 1024 characters.
    for (int k = 0; k < vocalisedVerses().size(); ++k)
        if (k != LongVerseIndex) {
            // Only the long verse may pass 1024 characters, which is why it alone is stored in
            // pieces.
            EXPECT_LE(vocalisedVerses()[k].size(), 1024) << k;
        }
}

// Every display item: a blank, the verse field, one or two blanks, the label; the Basmala
// before verse 1 of every sura but 1 and 9; the repertoire of the verse field.
TEST(VerseTables, DisplayItemFraming)
{
    // These are five items, besides first verses, whose verse field is followed by one blank
    // instead of two before the label.
    const QSet<int> oneBlankExtra = {indexOf(2, 55), indexOf(2, 63), indexOf(2, 107), indexOf(2, 112),
                                     indexOf(97, 2)};
    int oneBlank = 0;
    for (int sura = 1; sura <= SuraCount; ++sura) {
        for (int verse = 1; verse <= suraVerseCount(sura); ++verse) {
            const int k = indexOf(sura, verse);
            const QString& item = vocalisedVerses()[k];
            SCOPED_TRACE(QString("%1:%2").arg(sura).arg(verse).toStdString());
            // A single blank is expected for the first verse of every sura but sura 1, plus the
            // five listed items. That gives 113 + 5 = 118, the total asserted after the loop.
            const bool single = (verse == 1 && sura != 1) || oneBlankExtra.contains(k);
            oneBlank += single;
            const QString tail = (single ? QStringLiteral(" ") : QStringLiteral("  ")) + label(sura, verse);
            ASSERT_TRUE(item.endsWith(tail));
            ASSERT_TRUE(item.startsWith(' ') && !item.startsWith("  "));
            // The field is what lies between the single leading blank and the separator with its
            // label.
            const QString field = item.mid(1, item.size() - 1 - tail.size());
            const bool withBasmala = verse == 1 && sura != 1 && sura != 9;
            // The stored Basmala plus one blank opens verse 1 of every sura except 1 and 9. In
            // sura 1 the Basmala is the whole of verse 1, with no blank after it.
            EXPECT_EQ(field.startsWith(basmala() + QLatin1Char(0x20)), withBasmala);
            ASSERT_FALSE(field.isEmpty());
            // Words inside the field are separated by exactly one blank.
            EXPECT_FALSE(field.startsWith(' ') || field.endsWith(' ') || field.contains("  "));
            for (int i = 0; i < field.size(); ++i) {
                const QChar c = field[i];
                if (c == ' ')
                    continue;
                ASSERT_TRUE(isLetter(c) || isMark(c)) << "U+" << QString::number(c.unicode(), 16).toStdString();
                if (!isMark(c))
                    continue;
                // A mark follows a letter, or a shadda that follows a letter, and the shadda comes first.
                ASSERT_GT(i, 0);
                const QChar before = field[i - 1];
                // A mark is allowed after a letter, or after a shadda that follows a letter. In
                // the second case the mark must be at most U+0650, so neither a second shadda nor
                // a sukun may follow the shadda.
                ASSERT_TRUE(isLetter(before) || (before.unicode() == 0x0651 && c.unicode() <= 0x0650 && i > 1 &&
                                                 isLetter(field[i - 2])))
                    << "at " << i;
            }
        }
    }
    EXPECT_EQ(oneBlank, 118);
    // basmala() is the 35 characters after item 0's leading blank, so this check and the next one
    // together pin item 0 to exactly blank, Basmala, two blanks and the 1:1 label.
    EXPECT_EQ(basmala().size(), 35);
    EXPECT_EQ(vocalisedVerses()[0],
              QStringLiteral(" ") + basmala() + QStringLiteral("  - الفاتحة - الآية - 1  "));
}

// Every search item: one blank at each end, no marks, no Basmala before a sura's first verse.
TEST(VerseTables, SearchItemFraming)
{
    // Search items carry no label, so each one has exactly one blank at both ends and no marks
    // anywhere.
    for (int k = 0; k < plainVerses().size(); ++k) {
        const QString& item = plainVerses()[k];
        ASSERT_TRUE(item.startsWith(' ') && !item.startsWith("  ")) << k;
        ASSERT_TRUE(item.endsWith(' ') && !item.endsWith("  ")) << k;
        for (QChar c : item)
            ASSERT_FALSE(isMark(c)) << k;
    }
    // Only item 0 holds the Basmala in the search table; no sura start from 2 onward begins with
    // it.
    for (int sura = 2; sura <= SuraCount; ++sura)
        EXPECT_FALSE(plainVerses()[suraStartIndex(sura)].startsWith(QStringLiteral(" بسم الله الرحمن الرحيم ")))
            << sura;
    EXPECT_EQ(plainVerses()[0], QStringLiteral(" بسم الله الرحمن الرحيم "));
}

// Away from the listed places, a search item is its display twin without marks; checked on
// the whole suras of the newer writing that hold no place.
TEST(VerseTables, SearchItemFollowsItsTwin)
{
    // The twin rule strips the marks from the display verse field, drops the four leading Basmala
    // words of a first verse and pads the result with one blank on each side. The outcome must
    // equal the search item.
    for (int sura : {50, 55, 62, 64, 65, 70, 102, 108}) {
        for (int verse = 1; verse <= suraVerseCount(sura); ++verse) {
            const int k = indexOf(sura, verse);
            QStringList words = bareLetters(verseField(vocalisedVerses()[k])).split(' ');
            if (verse == 1 && sura != 1 && words.mid(0, 4).join(' ') == QStringLiteral("بسم الله الرحمن الرحيم"))
                words = words.mid(4);
            const QString rule = ' ' + words.join(' ') + ' ';
            // Every mismatching verse is reported along with its search text, and the loop goes
            // on.
            if (rule != plainVerses()[k])
                ADD_FAILURE() << sura << ":" << verse << " " << plainVerses()[k].toStdString();
        }
    }
}

TEST(VerseTables, QuotedItemsMatchCharacterForCharacter)
{
    // Known differences are keyed as "table:index" from the first two columns.
    QSet<QString> known;
    for (const QStringList& r : readTsv("known_differences.tsv"))
        known.insert(r[0] + ':' + r[1]);
    for (const char* table : {"vocalised", "plain"}) {
        const QStringList& items = QString(table) == "vocalised" ? vocalisedVerses() : plainVerses();
        const auto rows = readTsv(QString("quoted_%1.tsv").arg(table));
        // Requiring more than 40 rows keeps a missing or truncated quote file from passing with
        // nothing checked.
        ASSERT_GT(rows.size(), 40);
        for (const QStringList& r : rows) {
            const int k = r[0].toInt();
            SCOPED_TRACE(QString("%1 %2").arg(table, r[1]).toStdString());
            EXPECT_EQ(k, indexOf(r[1]));
            const QString quoted = unescape(r[2]);
            // A listed difference that now matches is reported as a failure, so the list of known
            // differences cannot go stale.
            if (known.contains(QString(table) + ':' + r[0]))
                EXPECT_NE(items[k], quoted) << "listed as a known difference but matches";
            else
                EXPECT_EQ(items[k], quoted);
        }
    }
}

// The figures of the tables, each within its tolerance. Measures as tools/quran/checks.py has them.
TEST(VerseTables, StatedFiguresWithinTolerance)
{
    // The pattern matches a bare word made of an optional run of the listed prefix letters, then
    // one of the two stems, with an optional final mim.
    static const QRegularExpression divineName(QStringLiteral("^[وفبتأآ]*(?:ال|ل)لهم?$"));
    // The columns are: table, measure, escaped argument, first and last index (inclusive), the
    // stated figure and its tolerance.
    const auto rows = readTsv("figures.tsv");
    ASSERT_GT(rows.size(), 100);
    for (const QStringList& r : rows) {
        const QString table = r[0], what = r[1], arg = unescape(r[2]);
        const int first = r[3].toInt(), last = r[4].toInt(), stated = r[5].toInt(), tol = r[6].toInt();
        SCOPED_TRACE(QString("%1 %2 %3 %4-%5").arg(table, what, arg).arg(first).arg(last).toStdString());
        const QStringList& all = table == "vocalised" ? vocalisedVerses() : plainVerses();
        const QStringList its = all.mid(first, last - first + 1);
        // A long is used because character totals over whole tables are summed here.
        long got = 0;
        if (what == "items") {
            got = its.size();
        } else if (what == "chars") {
            for (const QString& x : its) got += x.size();
        } else if (what == "blanks") {
            for (const QString& x : its) got += x.count(' ');
        } else if (what == "words") {
            for (const QString& x : its)
                got += (table == "vocalised" ? verseField(x) : x).split(' ', Qt::SkipEmptyParts).size();
        } else if (what == "words_without_basmala") {
            for (const QString& x : its) {
                QString f = verseField(x);
                if (f.startsWith(basmala() + ' ')) f = f.mid(basmala().size() + 1);
                got += f.split(' ', Qt::SkipEmptyParts).size();
            }
        } else if (what == "length") {
            // This measure reads only the item at first and ignores last.
            got = all[first].size();
        } else if (what == "longest" || what == "shortest") {
            // The shortest length starts at 2^30 so that any real item is smaller. On an empty
            // range the figure would stay at 2^30, or at 0 for the longest.
            got = what == "longest" ? 0 : 1 << 30;
            for (const QString& x : its)
                got = what == "longest" ? std::max<long>(got, x.size()) : std::min<long>(got, x.size());
        } else if (what == "twin_agrees") {
            for (int k = first; k <= last; ++k) {
                QStringList words = bareLetters(verseField(vocalisedVerses()[k])).split(' ');
                // Index 0 is skipped because its verse field is the Basmala itself. Any other
                // first verse starting with the four Basmala words loses them before the
                // comparison.
                if (k != 0 && words.mid(0, 4).join(' ') == QStringLiteral("بسم الله الرحمن الرحيم"))
                    words = words.mid(4);
                QString item = plainVerses()[k];
                if (arg == "joined")
                    item.replace(QRegularExpression(QStringLiteral(" و (?=\\S)")), QStringLiteral(" و"));
                got += item == ' ' + words.join(' ') + ' ';
            }
        } else if (what == "nfc_changed" || what == "nfd_changed") {
            const auto form = what == "nfc_changed" ? QString::NormalizationForm_C : QString::NormalizationForm_D;
            // Counts the items that the chosen Unicode normalisation form would change.
            for (const QString& x : its) got += x.normalized(form) != x;
        } else if (what == "whole") {
            // Counts the argument only as a whole word between blanks. This also works at item
            // ends, because search items are padded with blanks and display words are followed by
            // at least one blank.
            for (const QString& x : its) got += x.contains(' ' + arg + ' ');
        } else if (what == "part" || what == "contains") {
            // Matches anywhere, including inside display labels.
            for (const QString& x : its) got += x.contains(arg);
        } else if (what == "blank_runs") {
            static const QRegularExpression run(QStringLiteral(" {2,}"));
            for (const QString& x : its) {
                // Outer blanks are trimmed first. Each remaining run of two or more blanks counts
                // when the argument is "2+" or equals the run's length; in display items the
                // separator before the label is one such run.
                auto it = run.globalMatch(x.trimmed());
                while (it.hasNext()) {
                    const int n = it.next().capturedLength();
                    got += arg == "2+" || n == arg.toInt();
                }
            }
        } else if (what == "occurrences") {
            for (const QString& x : its) got += x.count(arg);
        } else if (what == "repeats") {
            // The set is seeded with every item before first, so an item repeating any earlier
            // item in the table counts, not only a repeat inside the range.
            QSet<QString> seen(all.begin(), all.begin() + first);
            for (const QString& x : its) {
                got += seen.contains(x);
                seen.insert(x);
            }
        } else if (what == "divine_name") {
            // The mark sequence is shadda then heh for "bare", or shadda, fatha, heh otherwise.
            const QString mark = arg == "bare" ? QStringLiteral("\u0651\u0647") : QStringLiteral("\u0651\u064e\u0647");
            for (const QString& x : its) {
                QStringList words = verseField(x).split(' ');
                // A leading Basmala's four words are dropped only when the item starts with the
                // Basmala after its blank.
                if (x.mid(1).startsWith(basmala() + ' ') && words.size() > 4) words = words.mid(4);
                for (const QString& w : words)
                    got += divineName.match(bareLetters(w)).hasMatch() && w.contains(mark);
            }
        } else {
            // An unknown measure fails the row and skips its tolerance comparison.
            ADD_FAILURE() << "unknown measure " << what.toStdString();
            continue;
        }
        EXPECT_LE(std::abs(got - stated), tol) << "stated " << stated << ", produced " << got;
    }
}

// The tolerances themselves stay tight: one in a thousand for amounts of text, two characters
// or items for lengths and item counts, three in a hundred for the items that agree with their
// display twin, none for everything a search or a count decides.
TEST(VerseTables, TolerancesStayTight)
{
    // For text amounts the tolerance may not exceed one per started thousand. A stated 1000 allows
    // 1 and a stated 1001 allows 2.
    for (const QStringList& r : readTsv("figures.tsv")) {
        const QString what = r[1];
        const int stated = r[5].toInt(), tol = r[6].toInt();
        SCOPED_TRACE((what + ' ' + r[2] + ' ' + r[3]).toStdString());
        if (what == "chars" || what == "words" || what == "blanks" || what == "words_without_basmala")
            EXPECT_LE(tol, int(std::ceil(stated / 1000.0)));
        else if (what == "length" || what == "longest" || what == "shortest" || what == "nfc_changed" ||
                 what == "nfd_changed" || what == "repeats")
            EXPECT_LE(tol, 2);
        else if (what == "twin_agrees")
            EXPECT_LE(tol, int(std::ceil(stated * 0.03)));
        else
            EXPECT_EQ(tol, 0);
    }
}

// Names exist only for 1 to 114. Sura 28's name must hold no U+200F mark, and sura 3's name
// contains a blank, which the label pattern allows.
TEST(VerseTables, SuraNamesInTheLabels)
{
    EXPECT_EQ(suraLabelName(92), QStringLiteral("الليل"));
    EXPECT_EQ(suraLabelName(28), QStringLiteral("القصص"));
    EXPECT_FALSE(suraLabelName(28).contains(QChar(0x200F)));
    EXPECT_EQ(suraLabelName(3), QStringLiteral("آل عمران"));
    EXPECT_TRUE(suraLabelName(0).isEmpty());
    EXPECT_TRUE(suraLabelName(115).isEmpty());
}
