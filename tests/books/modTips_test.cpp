/*
 * Tests the text functions of modTips without any window. SplitAtMarker cuts the file text into
 * pieces at a single marker, and ListTitles picks the pieces worth listing along with their
 * indices. GetEntryTitle and GetEntryBody then cut one piece at its first CRLF. A parameterised
 * table fixes the counts and cuts for mixed markers, empty pieces, missing line ends and
 * duplicates. Other tests cover reading Windows-1256 files, missing or hidden files, the book path
 * and status texts, and bodies that stop at the other book's marker.
 */
#include "books/modTips.h"

#include "TestSupport.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modTips;

namespace {

// One listed row: its title, the index of its piece in the split list, and the body cut from that
// piece.
struct Expected {
    QString title;
    qsizetype piece;
    QString body;
};

struct SplitCase {
    const char* name;
    QString text;
    QString marker;
    // Number of pieces the split yields, which is also the number in the loaded status; the listed
    // rows can be fewer.
    qsizetype statusCount;
    QList<Expected> rows;
};

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

class BookFileFormat : public testing::TestWithParam<SplitCase> {};

TEST_P(BookFileFormat, SplitsListsAndCutsBodies)
{
    const SplitCase& c = GetParam();
    const QStringList pieces = SplitAtMarker(c.text, c.marker);
    EXPECT_EQ(pieces.size(), c.statusCount);
    // LoadedStatus counts pieces, so the text before the first marker and any empty pieces add to
    // it.
    EXPECT_EQ(LoadedStatus(pieces.size()), QString::number(c.statusCount) + " tips loaded");

    const QList<TitleRow> rows = ListTitles(pieces);
    ASSERT_EQ(rows.size(), c.rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].title, c.rows[i].title);
        EXPECT_EQ(rows[i].piece, c.rows[i].piece);
        // Title and body are cut from the piece the row points at, so a wrong piece index fails
        // these two checks.
        EXPECT_EQ(GetEntryTitle(pieces.at(rows[i].piece)), c.rows[i].title);
        EXPECT_EQ(GetEntryBody(pieces.at(rows[i].piece)), c.rows[i].body);
    }
}

// Worked case NoLineEndLongerPiece: the piece "Title" has no CRLF, so the whole piece is the title
// and the body starts at its second character, giving "itle". In LfOnly the piece "A\nx\n" is
// likewise all title, with body "\nx\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, BookFileFormat,
    testing::Values(
        // Each book splits at its own marker only; the other book's entries ride inside its pieces.
        SplitCase{"MixedSupplication", S("[TIP]A\r\nx[SHF]B\r\ny[TIP]C\r\nz"), TipMarker, 3,
                  {{"A", 1, S("x[SHF]B\r\ny")}, {"C", 2, "z"}}},
        SplitCase{"MixedSahifa", S("[TIP]A\r\nx[SHF]B\r\ny[TIP]C\r\nz"), SHFMarker, 2,
                  {{"B", 1, S("y[TIP]C\r\nz")}}},
        SplitCase{"EmptyPieceSkippedButCounted", S("[TIP][TIP]A\r\nx"), TipMarker, 3, {{"A", 2, "x"}}},
        SplitCase{"MarkerAtEndCounted", S("[TIP]A\r\nx[TIP]"), TipMarker, 3, {{"A", 1, "x"}}},
        SplitCase{"NoLineEndBodyFromSecondChar", S("[TIP]A"), TipMarker, 2, {{"A", 1, ""}}},
        SplitCase{"NoLineEndLongerPiece", S("[TIP]Title"), TipMarker, 2, {{"Title", 1, "itle"}}},
        SplitCase{"LeadingLineEndGivesEmptyTitle", S("[TIP]\r\nbody"), TipMarker, 2, {{"", 1, "body"}}},
        // A lone LF is no line end: the whole piece is the title.
        SplitCase{"LfOnly", S("[TIP]A\nx\n[TIP]B\ny"), TipMarker, 3,
                  {{S("A\nx\n"), 1, S("\nx\n")}, {S("B\ny"), 2, S("\ny")}}},
        SplitCase{"LowerCaseMarkerIsText", S("[TIP]A\r\nx[tip]B\r\ny[shf]C"), TipMarker, 2,
                  {{"A", 1, S("x[tip]B\r\ny[shf]C")}}},
        SplitCase{"EmptyFile", S(""), TipMarker, 0, {}},
        SplitCase{"NoMarker", S("just a preface\r\nline"), SHFMarker, 1, {}},
        SplitCase{"TextBeforeFirstMarkerNotListed", S("preface\r\n[TIP]A\r\nx"), TipMarker, 2, {{"A", 1, "x"}}},
        SplitCase{"DuplicatesKept", S("[SHF]A\r\n1[SHF]A\r\n2"), SHFMarker, 3, {{"A", 1, "1"}, {"A", 2, "2"}}},
        SplitCase{"FirstCrLfOnly", S("[TIP]T\r\nl1\r\nl2\r\n"), TipMarker, 2, {{"T", 1, S("l1\r\nl2\r\n")}}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Writes the text as Windows-1256 and reads it back through ReadTextFile; the exact string must
// return, with every mark in its place.
TEST(BookFileReading, ReadsWindows1256ExactlyWithMarks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Mafateh.txt");
    // A shadda before its vowel must come back in that order: nothing is normalised.
    const QString text = S("[TIP]دُعاءُ الفَرَج\r\nإلهي عَظُمَ الْبَلاءُ، وَبَرِحَ الْخَفاءُ\r\n");
    testsupport::writeBytes(path, platform::encode1256(text));
    ASSERT_TRUE(FileExists(path));
    const std::optional<QString> read = ReadTextFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, text);
    EXPECT_EQ(testsupport::readBytes(path).size(), text.size()); // one byte a character
}

// FileExists is false for a folder but true for a hidden file, yet ReadTextFile refuses both, and
// an empty path is no file.
TEST(BookFileReading, MissingFolderAndHiddenFilesAreNotRead)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("Mafateh.txt");
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(ReadTextFile(missing).has_value());

    QDir(dir.path()).mkdir("Mafateh.txt");
    EXPECT_FALSE(FileExists(missing)) << "a folder in the file's place";
    EXPECT_FALSE(ReadTextFile(missing).has_value());

    const QString hidden = dir.filePath(".hidden.txt");
    testsupport::writeBytes(hidden, "[TIP]A\r\nx");
    EXPECT_TRUE(FileExists(hidden));
    EXPECT_FALSE(ReadTextFile(hidden).has_value());

    EXPECT_FALSE(FileExists(QString()));
}

// An empty file reads as empty text, and splitting it gives no pieces at all, where text without
// any marker gives one.
TEST(BookFileReading, EmptyFileReadsAsEmptyText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Mafateh.txt");
    testsupport::writeBytes(path, QByteArray());
    ASSERT_TRUE(FileExists(path));
    const auto read = ReadTextFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->isEmpty());
    EXPECT_TRUE(SplitAtMarker(*read, TipMarker).isEmpty());
}

TEST(BookFileReading, PathAndStatusTexts)
{
    // The program folder is global state, so it is saved and put back after checking that the book
    // path is that folder joined with Mafateh.txt.
    const QString saved = platform::programFolder();
    platform::setProgramFolder("/opt/talvira");
    EXPECT_EQ(BookFilePath(), "/opt/talvira/Mafateh.txt");
    platform::setProgramFolder(saved);
    EXPECT_EQ(NotFoundStatus("/x/Mafateh.txt"), "Tips file (/x/Mafateh.txt)not found");
    EXPECT_EQ(LoadedStatus(4), "4 tips loaded");
}

// What the reader sees of an entry stops where the other book begins: the last entry of the first
// book in the file would otherwise show the whole other book with its markers.
TEST(BookEntryShown, BodyEndsAtTheOtherBooksMarker)
{
    // piece indexes the list split at marker; other is the marker at which the shown body must
    // stop.
    struct Case {
        const char* name;
        QString text;
        QString marker;
        QString other;
        qsizetype piece;
        QString shown;
    } cases[] = {
        { "SupplicationBeforeSahifa", S("[TIP]A\r\nx[SHF]B\r\ny[TIP]C\r\nz"), TipMarker, SHFMarker, 1, S("x") },
        { "SahifaBeforeSupplication", S("[TIP]A\r\nx[SHF]B\r\ny[TIP]C\r\nz"), SHFMarker, TipMarker, 1, S("y") },
        { "LastOfTheFirstBook", S("[TIP]A\r\n1[TIP]Z\r\nlast\r\n[SHF]S\r\ns"), TipMarker, SHFMarker, 2, S("last\r\n") },
        { "NoOtherBook", S("[TIP]A\r\nl1\r\nl2"), TipMarker, SHFMarker, 1, S("l1\r\nl2") },
        { "LowerCaseIsText", S("[TIP]A\r\nx[shf]y"), TipMarker, SHFMarker, 1, S("x[shf]y") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pieces = SplitAtMarker(c.text, c.marker);
        // With the other marker given, GetEntryBody stops at its first occurrence. In
        // LastOfTheFirstBook, piece 2 is "Z\r\nlast\r\n[SHF]S\r\ns". Its body after the first CRLF
        // is cut at [SHF], which leaves "last\r\n".
        EXPECT_EQ(GetEntryBody(pieces.at(c.piece), c.other), c.shown);
    }
}
