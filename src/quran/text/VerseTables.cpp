/*
 * Holds the reader's verse tables. Each text resource is read once, on first use, into a static
 * list of lines, and the slice tables cut those lists into the ranges that the reader's loaders
 * append. The vocalised slices run from 0 to 6235 with no gap or overlap, and so do the plain
 * ones, so appending slices 1..n in order keeps item k at verse k. Sura facts come from the
 * verse-count table and give 0 or an empty text for sura numbers outside 1..114.
 */
#include "quran/text/VerseTables.h"

#include <QFile>

namespace VerseTables {
namespace {

// Verses per sura, in sura order; suraVerseCount reads it directly and suraStartIndex sums the
// counts before a sura.
constexpr int VerseCounts[SuraCount] = {
    7,   286, 200, 176, 120, 165, 206, 75,  129, 109, 123, 111, 43, 52, 99, 128, 111, 110, 98, 135,
    112, 78,  118, 64,  77,  227, 93,  88,  69,  60,  34,  30,  73, 54, 45, 83,  182, 88,  75, 85,
    54,  53,  89,  59,  37,  35,  38,  29,  18,  45,  60,  49,  62, 55, 78, 96,  29,  22,  24, 13,
    14,  11,  11,  18,  12,  12,  30,  52,  52,  44,  28,  28,  20, 56, 40, 31,  50,  40,  46, 42,
    29,  19,  36,  25,  22,  17,  19,  26,  30,  20,  15,  21,  11, 8,  8,  19,  5,   8,   8,  11,
    11,  8,   3,   9,   5,   4,   7,   3,   6,   3,   5,   4,   5,  6};

constexpr Slice VocalisedSlices[VocalisedSliceCount] = {
    {0, 281},     {282, 575},   {576, 853},   {854, 1175},  {1176, 1489},
    {1490, 1865}, {1866, 2260}, {2261, 2717}, {2718, 3202}, {3203, 3569},
    {3570, 4068}, {4069, 4490}, {4491, 5010}, {5011, 5453}, {5454, 6235}};

constexpr Slice PlainSlices[PlainSliceCount] = {
    {0, 517},     {518, 1039},  {1040, 1636}, {1637, 2387}, {2388, 3250},
    {3251, 4060}, {4061, 4887}, {4888, 6041}, {6042, 6235}};

// The sura names of the labels are those of the sura list, without its decorations
// (the right-to-left mark of sura 28 and the tatweels of sura 92).
const char* const LabelNames[SuraCount] = {
    "الفاتحة", "البقرة", "آل عمران", "النساء", "المائدة", "الأنعام", "الأعراف", "الأنفال", "التوبة", "يونس",
    "هود", "يوسف", "الرعد", "إبراهيم", "الحجر", "النحل", "الإسراء", "الكهف", "مريم", "طه",
    "الأنبياء", "الحج", "المؤمنون", "النور", "الفرقان", "الشعراء", "النمل", "القصص", "العنكبوت", "الروم",
    "لقمان", "السجدة", "الأحزاب", "سبأ", "فاطر", "يس", "الصافات", "ص", "الزمر", "غافر",
    "فصلت", "الشورى", "الزخرف", "الدخان", "الجاثية", "الأحقاف", "محمد", "الفتح", "الحجرات", "ق",
    "الذاريات", "الطور", "النجم", "القمر", "الرحمن", "الواقعة", "الحديد", "المجادلة", "الحشر", "الممتحنة",
    "الصف", "الجمعة", "المنافقون", "التغابن", "الطلاق", "التحريم", "الملك", "القلم", "الحاقة", "المعارج",
    "نوح", "الجن", "المزمل", "المدثر", "القيامة", "الإنسان", "المرسلات", "النبأ", "النازعات", "عبس",
    "التكوير", "الإنفطار", "المطففين", "الإنشقاق", "البروج", "الطارق", "الأعلى", "الغاشية", "الفجر", "البلد",
    "الشمس", "الليل", "الضحى", "الشرح", "التين", "العلق", "القدر", "البينة", "الزلزلة", "العاديات",
    "القارعة", "التكاثر", "العصر", "الهمزة", "الفيل", "قريش", "الماعون", "الكوثر", "الكافرون", "النصر",
    "المسد", "الإخلاص", "الفلق", "الناس"};

// One item per line, LF line ends, UTF-8; the blanks at either end of a line belong to the item.
QStringList readLines(const QString& path)
{
    // A file that cannot be opened gives an empty list. Only one final LF is dropped, so "a\nb\n"
    // gives two items and "a\nb\n\n" gives three, the last empty. An empty file gives no items
    // rather than one empty item.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

// The default Slice {0, -1} counts 0 and gives nothing. A slice reaching past the table's end is
// cut short: a 300-line table with slice {282, 575} gives items 282..299.
QStringList itemsOf(const QStringList& table, Slice s)
{
    if (s.count() <= 0 || s.first >= table.size())
        return {};
    return table.mid(s.first, qMin(s.count(), int(table.size()) - s.first));
}

} // namespace

const QStringList& vocalisedVerses()
{
    // A function-local static, so the file is read at the first call only and C++ makes that first
    // initialisation thread-safe.
    static const QStringList table = readLines(QStringLiteral(":/quran/text/vocalised.txt"));
    return table;
}

const QStringList& plainVerses()
{
    static const QStringList table = readLines(QStringLiteral(":/quran/text/plain.txt"));
    return table;
}

const QStringList& longVersePieces()
{
    static const QStringList pieces = readLines(QStringLiteral(":/quran/text/long_verse_pieces.txt"));
    return pieces;
}

// n is 1-based; any other n gives the empty default slice.
Slice vocalisedSlice(int n)
{
    return n >= 1 && n <= VocalisedSliceCount ? VocalisedSlices[n - 1] : Slice{};
}

Slice plainSlice(int n)
{
    return n >= 1 && n <= PlainSliceCount ? PlainSlices[n - 1] : Slice{};
}

QStringList vocalisedSliceItems(int n)
{
    const Slice s = vocalisedSlice(n);
    QStringList items = itemsOf(vocalisedVerses(), s);
    // For slice 2, whose first item is 282, at = 6. In every other slice at is negative or past
    // the items, so only slice 2 changes. The replacement happens only when exactly three pieces
    // were read, so a missing pieces file leaves the stored item in place.
    const int at = LongVerseIndex - s.first;
    if (at >= 0 && at < items.size() && longVersePieces().size() == 3)
        items[at] = longVersePieces().join(QString());
    return items;
}

QStringList plainSliceItems(int n)
{
    return itemsOf(plainVerses(), plainSlice(n));
}

int suraVerseCount(int sura)
{
    return sura >= 1 && sura <= SuraCount ? VerseCounts[sura - 1] : 0;
}

// Sura 3 gives 7 + 286 = 293; sura 1 and out-of-range numbers both give 0.
int suraStartIndex(int sura)
{
    if (sura < 1 || sura > SuraCount)
        return 0;
    int index = 0;
    for (int s = 1; s < sura; ++s)
        index += VerseCounts[s - 1];
    return index;
}

QString suraLabelName(int sura)
{
    return sura >= 1 && sura <= SuraCount ? QString::fromUtf8(LabelNames[sura - 1]) : QString();
}

} // namespace VerseTables
