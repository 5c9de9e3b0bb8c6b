/*
 * Drives the book list window frmMafatih and its viewer frmShow through the BookWindows fixture.
 * Each test loads a book file, either a shipped fixture or text written to the book path, then
 * reads back the lists, captions, status label and viewer text. frmMafatih::instance() loads the
 * file and opens the viewer on the first entry. Choosing a category refills List1 while lisTemp
 * keeps every title, and a clicked row shows the body of its own piece even when titles repeat.
 * After each close the tests flush deferred deletes, so that loaded() and the next instance() see
 * the window as gone.
 */
#include "BookWindowsFixture.h"

#include "books/modTips.h"
#include "platform/Twips.h"

namespace {
// Caption of the category that lists every title; the tests expect it both as the first row of
// listTitle and as the window caption while no other category is chosen.
const char* const AllTitles = "جميع العناوين";
}

// Opening the shipped small book fills the category list, lists the seven titles, selects row 0
// and shows that row's body in the viewer.
TEST_F(BookWindows, LoadListsEveryTitleAndShowsTheFirst)
{
    useFixture("small_book.txt");
    frmMafatih* w = frmMafatih::instance();
    frmShow* viewer = frmShow::loaded();
    ASSERT_NE(viewer, nullptr) << "the book opens the viewer with it";
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(w->isVisible());

    // The category count is 37 whatever the book holds; MissingBook expects the same count with no
    // file at all.
    EXPECT_EQ(w->listTitle->count(), 37);
    EXPECT_EQ(w->listTitle->item(0)->text(), S(AllTitles));
    EXPECT_EQ(w->windowTitle(), S(AllTitles));
    // Every title, the last one included.
    const QStringList expected{S("تعقِيب الصلوات: تسبيح الزهراء عليها السلام"), S("دُعاءُ الفرج"),
                               S("دُعَاء نبي الله يونس عليه السلام"), S("صَلاَة أمير المؤمنين عليه السلام"),
                               S("صلاَة جعفر الطيار"), S("صلاة الليل"), S("زِيَاَرَة وارث")};
    EXPECT_EQ(items(w->List1), expected);
    EXPECT_EQ(items(w->lisTemp), expected);
    EXPECT_EQ(w->List1->currentRow(), 0);
    EXPECT_EQ(viewer->windowTitle(), expected.first());
    EXPECT_EQ(viewerText(), S("نص التعقيب\n"));
    EXPECT_EQ(w->Label1->text(), expected.first());
    // The status counts split pieces, not listed titles, so it can be larger than the seven rows
    // in List1.
    EXPECT_EQ(w->Label3->text(), "8 tips loaded");
    // The list window sits at the left edge, 1500 twips below the top of the viewer's frame;
    // platform::px turns the twips into pixels.
    EXPECT_EQ(w->pos(), QPoint(0, viewer->frameGeometry().top() + platform::px(1500)));
}

// The same book saved again by an editor of this desktop, in UTF-8 with LF line ends (with and
// without a byte-order mark), lists the same titles and shows the same texts.
TEST_F(BookWindows, BookSavedByALinuxEditorReadsAsTheShippedOne)
{
    // Collects each row's body from the shipped file, then writes the same text back as UTF-8 with
    // LF, with and without a BOM, and expects the same titles and bodies row by row.
    useFixture("small_book.txt");
    frmMafatih* w = frmMafatih::instance();
    const QStringList titles = items(w->lisTemp);
    ASSERT_EQ(titles.size(), 7);
    QStringList bodies;
    for (int row = 0; row < w->List1->count(); ++row) {
        w->List1->setListIndex(row);
        bodies << viewerText();
    }
    // Closing the viewer unloads the list window too, and flushing DeferredDelete lets the next
    // instance() build fresh windows that read the rewritten file.
    frmShow::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Decodes the shipped Windows-1256 bytes so the text can be re-encoded as UTF-8, with CRLF
    // turned into LF as the editor would save it.
    QString text = platform::decode1256(testsupport::readBytes(testsupport::dataDir() + "/books/small_book.txt"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty lead gives plain UTF-8; the second lead is the UTF-8 byte-order mark.
    for (const QByteArray& lead : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(lead.isEmpty() ? "UTF-8, LF" : "UTF-8 with byte-order mark, LF");
        testsupport::writeBytes(bookPath(), lead + text.toUtf8());
        w = frmMafatih::instance();
        EXPECT_EQ(items(w->lisTemp), titles);
        // The loop also stops at bodies.size(), so a reader that lists extra rows cannot index
        // past the collected bodies; the title comparison above already fails on a different list.
        for (int row = 0; row < w->List1->count() && row < bodies.size(); ++row) {
            w->List1->setListIndex(row);
            EXPECT_EQ(frmShow::instance()->windowTitle(), titles.at(row));
            EXPECT_EQ(viewerText(), bodies.at(row));
        }
        frmShow::instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BookWindows, CategoriesFilterByWordWithItsMarks)
{
    useFixture("small_book.txt");
    frmMafatih* w = frmMafatih::instance();

    // One category to choose: its caption text, or, when caption is null, the index into
    // frmMafatih::CategoryTable whose caption is used instead, together with the titles List1 must
    // then hold.
    struct Row {
        const char* caption; // or the category's row in the table
        QStringList titles;
        int row = -1;
    };
    const Row rows[] = {
        {"تعقيب الصلوات", {S("تعقِيب الصلوات: تسبيح الزهراء عليها السلام")}},
        {nullptr, {S("دُعاءُ الفرج")}, 3},
        {"أدعية متفرقة", {S("دُعَاء نبي الله يونس عليه السلام")}},
        {"صلوات المعصومين عليهم السلام", {S("صَلاَة أمير المؤمنين عليه السلام")}},
        // One mark apart from the row above: a different word, so the list is refilled.
        {"صلوات متفرقة", {S("صلاَة جعفر الطيار")}},
        {"الزيارات", {S("زِيَاَرَة وارث")}},
        {"التوسل", {}},
    };
    for (const Row& r : rows) {
        // fromUtf16 reads the table caption, so CategoryTable stores its captions as UTF-16.
        const QString caption = r.caption ? S(r.caption) : QString::fromUtf16(frmMafatih::CategoryTable[r.row].caption);
        SCOPED_TRACE(caption.toStdString());
        chooseCategory(caption);
        EXPECT_EQ(items(w->List1), r.titles);
        // Each choice also sets the list window's caption to the category caption.
        EXPECT_EQ(w->windowTitle(), caption);
    }
    // "صلاة الليل" carries no marks, so no prayer category lists it.
    for (const char* c : {"صلوات المعصومين عليهم السلام", "صلوات متفرقة", "الصلوات على الحجج الطاهرين عليهم السلام"}) {
        chooseCategory(S(c));
        EXPECT_FALSE(items(w->List1).contains(S("صلاة الليل"))) << c;
    }
}

// A category with titles selects its first title and shows it; a category with none empties List1
// but leaves the viewer's text and caption on the last entry shown.
TEST_F(BookWindows, ChoosingACategoryShowsItsFirstTitleAndAnEmptyOneKeepsTheViewer)
{
    useFixture("small_book.txt");
    frmMafatih* w = frmMafatih::instance();
    chooseCategory(S("صلوات متفرقة"));
    EXPECT_EQ(viewerText(), S("نص صلاة جعفر\n"));
    EXPECT_EQ(frmShow::instance()->windowTitle(), S("صلاَة جعفر الطيار"));

    chooseCategory(S("الأحراز"));
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(viewerText(), S("نص صلاة جعفر\n"));
    EXPECT_EQ(frmShow::instance()->windowTitle(), S("صلاَة جعفر الطيار"));
    EXPECT_EQ(w->windowTitle(), S("الأحراز"));
}

TEST_F(BookWindows, SameCategoryTwiceDoesNotRefillButSelectsTheFirstTitleAgain)
{
    useFixture("small_book.txt");
    frmMafatih* w = frmMafatih::instance();
    w->List1->setListIndex(2);
    EXPECT_EQ(viewerText(), S("نص دعاء يونس\n"));
    // AddItem bypasses the filter, so the row count afterwards shows whether choosing the category
    // refilled List1.
    w->List1->AddItem("row the filter never made");

    chooseCategory(S(AllTitles));
    // 8 is the seven titles plus the hand-added row: the all-titles category is already the
    // current filter, so it is kept.
    EXPECT_EQ(w->List1->count(), 8) << "no change of the filter word, so no refill";
    EXPECT_EQ(w->List1->currentRow(), 0);
    EXPECT_EQ(viewerText(), S("نص التعقيب\n"));
}

// A book of one piece with no preface: its single title is listed and shown at once, and the
// category at table row 3 lists it as well.
TEST_F(BookWindows, OneTitleBookListsItUnderAllTitlesAndItsCategory)
{
    writeBook(S("[TIP]دُعاءُ الفرج\r\nإلهي عظم البلاء\r\n"));
    frmMafatih* w = frmMafatih::instance();
    EXPECT_EQ(items(w->List1), QStringList{S("دُعاءُ الفرج")});
    EXPECT_EQ(viewerText(), S("إلهي عظم البلاء\n"));
    chooseCategory(QString::fromUtf16(frmMafatih::CategoryTable[3].caption));
    EXPECT_EQ(items(w->List1), QStringList{S("دُعاءُ الفرج")});
}

// A click shows the entry of the row clicked, whatever other pieces begin with the same text.
TEST_F(BookWindows, ClickedRowShowsItsOwnEntry)
{
    // Titles that share a start, differ only in case, repeat or are empty; the line before the
    // first marker is a preface and is never listed.
    writeBook(S("A title\r\npreface body\r\n"
                "[TIP]AB\r\nbody of AB\r\n"
                "[TIP]A\r\nbody of A\r\n"
                "[TIP]ABC\r\nbody of ABC\r\n"
                "[TIP]abc\r\nbody of abc\r\n"
                "[TIP]A\r\nsecond A\r\n"
                "[TIP]\r\nuntitled body\r\n"));
    frmMafatih* w = frmMafatih::instance();
    // Six rows in file order: both A rows and the empty title are kept.
    ASSERT_EQ(items(w->List1), (QStringList{"AB", "A", "ABC", "abc", "A", ""}));
    const QStringList bodies{"body of AB\n", "body of A\n", "body of ABC\n", "body of abc\n", "second A\n",
                             "untitled body\n"};
    // Two rows carry the title A, so only a row-to-piece link by position can give each its own
    // body; a lookup by title text would show the same body for both.
    for (int i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        w->List1->setListIndex(i);
        EXPECT_EQ(viewerText(), bodies[i]);
        EXPECT_EQ(frmShow::instance()->windowTitle(), w->List1->item(i)->text());
    }
    // Filtered rows keep their entries too: the second "A" under a filter that lists both.
    w->Text2->setText("A");
    // The filter keeps abc, so matching ignores case, and it drops the untitled row; the second A
    // moves to row 4 yet still shows its own piece.
    ASSERT_EQ(items(w->List1), (QStringList{"AB", "A", "ABC", "abc", "A"}));
    w->List1->setListIndex(4);
    EXPECT_EQ(viewerText(), "second A\n");
}

// No book file to read, however it is missing: the categories and an empty list.
struct MissingBookCase {
    const char* name;
    // Runs before the window loads: it does nothing, or it makes a folder under the book's name.
    void (*prepare)(const QString& bookPath);
};

// Both cases must give the same window, so a folder where the file should be counts as no file.
const MissingBookCase kMissingBooks[] = {
    { "NoFile", [](const QString&) {} },
    { "FolderInItsPlace", [](const QString& bookPath) { QDir().mkdir(bookPath); } },
};

class MissingBook : public BookWindows, public testing::WithParamInterface<MissingBookCase> {};

TEST_P(MissingBook, ShowsCategoriesAndAnEmptyList)
{
    GetParam().prepare(bookPath());
    frmMafatih* w = frmMafatih::instance();
    EXPECT_EQ(w->listTitle->count(), 37);
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->windowTitle(), S(AllTitles));
    // The path goes inside the brackets, with no space before "not found".
    EXPECT_EQ(w->Label3->text(), "Tips file (" + bookPath() + ")not found");
    // With nothing to show, the viewer keeps its default caption and an empty text.
    EXPECT_EQ(frmShow::instance()->windowTitle(), S("استعراض الكتب"));
    EXPECT_TRUE(viewerText().isEmpty());
}

// The case's name becomes the suffix of each generated test name.
INSTANTIATE_TEST_SUITE_P(Books, MissingBook, testing::ValuesIn(kMissingBooks),
                         [](const testing::TestParamInfo<MissingBookCase>& info) { return std::string(info.param.name); });

// Closing the list window unloads it but leaves the viewer; the viewer's Command1 then loads a new
// list window that reads the file written after the close.
TEST_F(BookWindows, ReopeningReadsTheFileAgain)
{
    writeBook("[TIP]First\r\none\r\n");
    frmMafatih* w = frmMafatih::instance();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmMafatih::loaded(), nullptr);
    EXPECT_NE(frmShow::loaded(), nullptr) << "closing the book leaves the viewer open";

    writeBook("[TIP]Second\r\ntwo\r\n[TIP]Third\r\nthree\r\n");
    frmShow::instance()->Command1->click();
    frmMafatih* again = frmMafatih::loaded();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(items(again->List1), (QStringList{"Second", "Third"}));
    EXPECT_EQ(again->listTitle->count(), 37);
    EXPECT_EQ(viewerText(), "two\n");
    // Three pieces: the empty one before the first marker and the two entries. The first book's
    // two pieces were replaced, not added to.
    EXPECT_EQ(modTips::TipEntries.size(), 3);
}

// Command1 on a loaded but minimised list window restores that same window instead of creating
// another.
TEST_F(BookWindows, Command1RestoresAMinimisedBook)
{
    writeBook("[TIP]First\r\none\r\n");
    frmMafatih* w = frmMafatih::instance();
    w->showMinimized();
    frmShow::instance()->Command1->click();
    EXPECT_EQ(frmMafatih::loaded(), w) << "a loaded book is brought back, not loaded again";
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
}
