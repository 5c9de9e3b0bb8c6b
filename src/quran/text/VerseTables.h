#pragma once
#include <QString>
#include <QStringList>

// The two verse tables of the Quran reader, held as generated text files in the program's
// resources (tools/quran/generate.py writes them):
//   VocalisedVerses  the display table: a blank, the vocalised verse, the label "- sura - الآية - n"
//   PlainVerses      the search table: a blank, the unvocalised verse, a blank
// Item k of either table is the verse with VerseIndex k (0..6235, mushaf order).
// The reader appends them slice by slice; the slices below are those of its loaders.
namespace VerseTables {

constexpr int VerseCount = 6236;
constexpr int SuraCount = 114;
// The one item longer than the list control's safe length; stored whole here and also as three pieces.
constexpr int LongVerseIndex = 288;

struct Slice {
    int first = 0; // VerseIndex of the slice's first item
    int last = -1; // VerseIndex of its last item
    int count() const { return last - first + 1; }
};

// Whole tables, loaded from the resources on first use. A missing or unreadable
// resource gives an empty table.
const QStringList& vocalisedVerses();
const QStringList& plainVerses();

// The three stored texts that joined in order give item LongVerseIndex of the display table.
const QStringList& longVersePieces();

// Loader slices: the display table has 15 (n = 1..15), the search table 9 (n = 1..9).
// An n outside the range gives an empty slice.
constexpr int VocalisedSliceCount = 15;
constexpr int PlainSliceCount = 9;
Slice vocalisedSlice(int n);
Slice plainSlice(int n);
// The items of one slice, in verse order. Item LongVerseIndex of slice 2 is the three
// pieces joined, which is the same text as the stored whole item.
QStringList vocalisedSliceItems(int n);
QStringList plainSliceItems(int n);

// Sura facts shared by both tables (sura = 1..114; 0 or an empty text outside that range).
int suraVerseCount(int sura);
// VerseIndex of the sura's first verse: the verse counts of all suras before it.
int suraStartIndex(int sura);
// The sura's name as the labels of the display table write it (sura 92 "الليل", without tatweels).
QString suraLabelName(int sura);

} // namespace VerseTables
