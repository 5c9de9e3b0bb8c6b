#include "BookWindowsFixture.h"

#include "platform/Desktop.h"
#include "platform/Twips.h"
#include "platform/XkbLayouts.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Two Sahifa titles, and a supplication entry for the viewer to show before the Sahifa opens.
const char* const Book = "[SHF]First\r\nfirst body\r\n"
                         "[SHF]Second\r\nsecond body\r\n"
                         "[TIP]Shown\r\nbody shown first\r\n";

} // namespace

// The window system gives the new Sahifa window the focus, which lands on its list: no title is
// chosen by that, and the viewer keeps the entry it showed.
TEST_F(BookWindows, OpeningTheSahifaChoosesNoTitleEvenWhenItsListTakesTheFocus)
{
    writeBook(Book);
    frmMafatih::instance();
    frmShow* viewer = frmShow::instance();
    ASSERT_EQ(viewerText(), "body shown first\n");

    viewer->Command2->click();
    frmSahifa* s = frmSahifa::loaded();
    ASSERT_NE(s, nullptr);
    QApplication::setActiveWindow(s);
    s->List1->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(testsupport::waitFor([&] { return s->List1->hasFocus(); }));

    EXPECT_EQ(viewerText(), "body shown first\n");
    EXPECT_EQ(viewer->windowTitle(), "Shown");
    EXPECT_EQ(s->List1->currentRow(), -1);
    EXPECT_TRUE(s->Label1->text().isEmpty());

    // The arrow key is the user's choice: it takes the first title.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(s->List1, &down);
    EXPECT_EQ(s->List1->currentRow(), 0);
    EXPECT_EQ(viewerText(), "first body\n");
    EXPECT_EQ(viewer->windowTitle(), "First");
}

TEST_F(BookWindows, BookWindowsKeepTheirSizeColourAndCaptionButtons)
{
    writeBook(Book);
    frmMafatih* book = frmMafatih::instance();
    frmShow::instance()->Command2->click();
    frmSahifa* sahifa = frmSahifa::loaded();
    ASSERT_NE(sahifa, nullptr);

    struct Case {
        const char* name;
        QWidget* window;
        QSize sizeTw;
        QColor back;
        QList<QWidget*> lists;
    };
    const Case cases[] = {
        {"supplication book", book, {11115, 7740}, QColor(0, 0, 128), {book->listTitle, book->List1}},
        {"Sahifa", sahifa, {3735, 7275}, QColor(64, 64, 0), {sahifa->List1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.window->size(), platform::sizeTw(c.sizeTw.width(), c.sizeTw.height()));
        EXPECT_EQ(c.window->minimumSize(), c.window->maximumSize()) << "a fixed border";
        EXPECT_FALSE(c.window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(c.window->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(c.window->palette().color(QPalette::Window), c.back);
        for (QWidget* list : c.lists)
            EXPECT_TRUE(c.window->rect().contains(list->geometry())) << list->objectName().toStdString();
    }
}

namespace {

// The installed layouts and the current one, stepping through the list as the system does.
class Layouts : public platform::KeyboardLayouts {
public:
    Layouts(QList<uint32_t> ids, int current)
        : ids(std::move(ids))
        , current(current)
    {
    }
    bool currentLayout(uint32_t* id) override
    {
        *id = ids.at(current);
        return true;
    }
    void activateNext() override { current = (current + 1) % int(ids.size()); }
    void activatePrevious() override { current = (current + int(ids.size()) - 1) % int(ids.size()); }
    QList<uint32_t> ids;
    int current;
};

} // namespace

TEST_F(BookWindows, CopyTurnsAnEnglishKeyboardToTheNextLayoutOnly)
{
    constexpr uint32_t US = platform::LayoutUsEnglish;
    constexpr uint32_t Arabic = 0x04010401u;
    constexpr uint32_t French = 0x040C040Cu;
    struct Case {
        const char* what;
        QList<uint32_t> layouts;
        int current;
        uint32_t after;
    };
    const Case cases[] = {
        {"US English, then Arabic", {US, Arabic}, 0, Arabic},
        {"Arabic already", {US, Arabic}, 1, Arabic},
        {"French stays", {French, US, Arabic}, 0, French},
        {"US English last wraps to the first", {Arabic, French, US}, 2, Arabic},
    };
    writeBook("[TIP]T\r\nbody\r\n");
    frmMafatih::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layouts layouts(c.layouts, c.current);
        platform::setKeyboardLayouts(&layouts);
        platform::clipboardSetText("older");
        frmShow::instance()->cmdCopy->click();
        platform::setKeyboardLayouts(nullptr);
        EXPECT_EQ(layouts.ids.at(layouts.current), c.after);
        EXPECT_EQ(platform::clipboardText(), "body\n");
    }
}

// The last supplication entry of a file whose Sahifa follows is shown without the Sahifa after it,
// and a Sahifa entry before supplication entries without them.
TEST_F(BookWindows, AnEntryIsShownWithoutTheOtherBookThatFollowsIt)
{
    writeBook("[SHF]Sahifa last\r\nsahifa body\r\n"
              "[TIP]First\r\nfirst body\r\n"
              "[TIP]Last\r\nlast body\r\n"
              "[SHF]Sahifa after\r\nafter body\r\n");
    frmMafatih* book = frmMafatih::instance();
    book->List1->setListIndex(book->List1->count() - 1);
    EXPECT_EQ(book->List1->Text(), QStringLiteral("Last"));
    EXPECT_EQ(frmShow::instance()->Text1->Text(), QStringLiteral("last body\n"));

    frmSahifa* sahifa = frmSahifa::instance();
    sahifa->List1->setListIndex(0);
    EXPECT_EQ(sahifa->List1->Text(), QStringLiteral("Sahifa last"));
    EXPECT_EQ(frmShow::instance()->Text1->Text(), QStringLiteral("sahifa body\n"));
}
