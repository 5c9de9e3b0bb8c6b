#include "books/modTips.h"

#include "TestSupport.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modTips;

namespace {

struct Expected {
    QString title;
    qsizetype piece;
    QString body;
};

struct SplitCase {
    const char* name;
    QString text;
    QString marker;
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
    EXPECT_EQ(LoadedStatus(pieces.size()), QString::number(c.statusCount) + " tips loaded");

    const QList<TitleRow> rows = ListTitles(pieces);
    ASSERT_EQ(rows.size(), c.rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].title, c.rows[i].title);
        EXPECT_EQ(rows[i].piece, c.rows[i].piece);
        EXPECT_EQ(GetEntryTitle(pieces.at(rows[i].piece)), c.rows[i].title);
        EXPECT_EQ(GetEntryBody(pieces.at(rows[i].piece)), c.rows[i].body);
    }
}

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
        // A file saved by an editor of this desktop ends its lines in LF alone.
        SplitCase{"LfOnly", S("[TIP]A\nx\n[TIP]B\ny"), TipMarker, 3,
                  {{S("A"), 1, S("x\n")}, {S("B"), 2, S("y")}}},
        SplitCase{"CrLfTitleLfBody", S("[TIP]A\r\nx\ny\n"), TipMarker, 2, {{S("A"), 1, S("x\ny\n")}}},
        SplitCase{"LfTitleCrLfBody", S("[TIP]A\nx\r\ny"), TipMarker, 2, {{S("A"), 1, S("x\r\ny")}}},
        SplitCase{"LeadingLfGivesEmptyTitle", S("[TIP]\nbody"), TipMarker, 2, {{"", 1, "body"}}},
        // A lone CR was never a line end and is none now.
        SplitCase{"LoneCrIsText", S("[TIP]A\rB\r\nx"), TipMarker, 2, {{S("A\rB"), 1, S("x")}}},
        SplitCase{"LowerCaseMarkerIsText", S("[TIP]A\r\nx[tip]B\r\ny[shf]C"), TipMarker, 2,
                  {{"A", 1, S("x[tip]B\r\ny[shf]C")}}},
        SplitCase{"EmptyFile", S(""), TipMarker, 0, {}},
        SplitCase{"NoMarker", S("just a preface\r\nline"), SHFMarker, 1, {}},
        SplitCase{"TextBeforeFirstMarkerNotListed", S("preface\r\n[TIP]A\r\nx"), TipMarker, 2, {{"A", 1, "x"}}},
        SplitCase{"DuplicatesKept", S("[SHF]A\r\n1[SHF]A\r\n2"), SHFMarker, 3, {{"A", 1, "1"}, {"A", 2, "2"}}},
        SplitCase{"FirstCrLfOnly", S("[TIP]T\r\nl1\r\nl2\r\n"), TipMarker, 2, {{"T", 1, S("l1\r\nl2\r\n")}}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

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

namespace {

// The same two books, as the program ships them and as editors of this desktop save them.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

class BookFileEncodings : public testing::TestWithParam<EncodingCase> {};

const QString BookText = QString::fromUtf8("[TIP]دعاء الفرج\r\nإلهي عَظُمَ الْبَلاءُ\r\nوَبَرِحَ الْخَفاءُ\r\n"
                                           "[SHF]دعاؤه في المهمات\r\nيا من تحل به عقد المكاره\r\n");

QString lfOnly(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

TEST_P(BookFileEncodings, ReadAsTheSameBooks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Mafateh.txt");
    testsupport::writeBytes(path, GetParam().bytes);
    const std::optional<QString> read = ReadTextFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->startsWith(QChar(0xFEFF))) << "no byte-order mark in piece 0";

    const QStringList tips = SplitAtMarker(*read, TipMarker);
    const QList<TitleRow> tipRows = ListTitles(tips);
    ASSERT_EQ(tipRows.size(), 1);
    EXPECT_EQ(tipRows[0].title, S("دعاء الفرج"));
    EXPECT_EQ(lfOnly(GetEntryBody(tips.at(1), SHFMarker)), S("إلهي عَظُمَ الْبَلاءُ\nوَبَرِحَ الْخَفاءُ\n"));

    const QStringList shf = SplitAtMarker(*read, SHFMarker);
    const QList<TitleRow> shfRows = ListTitles(shf);
    ASSERT_EQ(shfRows.size(), 1);
    EXPECT_EQ(shfRows[0].title, S("دعاؤه في المهمات"));
    EXPECT_EQ(lfOnly(GetEntryBody(shf.at(1))), S("يا من تحل به عقد المكاره\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BookFileEncodings,
    testing::Values(EncodingCase{"Windows1256CrLf", platform::encode1256(BookText)},
                    EncodingCase{"Windows1256LfOnly", platform::encode1256(lfOnly(BookText))},
                    EncodingCase{"Utf8CrLf", BookText.toUtf8()},
                    EncodingCase{"Utf8LfOnly", lfOnly(BookText).toUtf8()},
                    EncodingCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + lfOnly(BookText).toUtf8()}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(BookFileReading, Windows1256CrLfReadsByteForByteAsBefore)
{
    // Every byte of the code page that stands for a character, in one file: none of it may read
    // otherwise than it did, however it lines up.
    QByteArray bytes("[TIP]T\r\n");
    for (int b = 0x20; b <= 0xFF; ++b)
        bytes.append(char(b));
    bytes.append("\r\n");
    EXPECT_EQ(platform::decodeUtf8Or1256(bytes), platform::decode1256(bytes));
    // Arabic of a few letters, a word cut at the end of the file, and a lone letter after ASCII.
    for (const char* text : {"[TIP]دعاء\r\nنص", "[TIP]A\r\nس", "[TIP]س A\r\n"}) {
        const QByteArray b = platform::encode1256(S(text));
        EXPECT_EQ(platform::decodeUtf8Or1256(b), S(text)) << text;
    }
}

// Windows-1256 text is valid UTF-8 only when each of its Arabic letters is followed by one of the
// few characters whose byte continues a UTF-8 sequence, as "س؟" is; such a file, never one with
// two Arabic letters side by side, reads as the UTF-8 it also is.
TEST(BookFileReading, Windows1256ThatIsAlsoValidUtf8ReadsAsUtf8)
{
    const QByteArray bytes = platform::encode1256(S("[TIP]س؟\r\nx"));
    EXPECT_EQ(bytes, QByteArray("[TIP]\xD3\xBF\r\nx"));
    EXPECT_EQ(platform::decodeUtf8Or1256(bytes), S("[TIP]\u04FF\r\nx"));
}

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
        EXPECT_EQ(GetEntryBody(pieces.at(c.piece), c.other), c.shown);
    }
}
