#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "toolkit/Placement.h"
#include "toolkit/ScrolledContent.h"

namespace {

struct FitCase {
    const char* name;
    QRect frame;
    bool canShrink;
    QRect fitted;
};

// A monitor right of another, its free area below a 30-pixel panel.
const QRect kArea(1280, 30, 1280, 1410);

const FitCase kFitCases[] = {
    { "InsideStays", { 1400, 100, 600, 400 }, false, { 1400, 100, 600, 400 } },
    { "OverTheBottomMovesUp", { 1400, 1200, 600, 400 }, false, { 1400, 1040, 600, 400 } },
    { "OverTheRightMovesLeft", { 2200, 100, 600, 400 }, false, { 1960, 100, 600, 400 } },
    { "AtTheOtherMonitorsLeftEdgeMovesRight", { 0, 100, 600, 400 }, false, { 1280, 100, 600, 400 } },
    { "UnderThePanelMovesDown", { 1400, 0, 600, 400 }, false, { 1400, 30, 600, 400 } },
    { "TallerFixedStandsAtTheTop", { 1400, 200, 600, 1500 }, false, { 1400, 30, 600, 1500 } },
    { "TallerResizableShrinks", { 1400, 200, 600, 1500 }, true, { 1400, 30, 600, 1410 } },
    { "WiderResizableShrinks", { 1300, 200, 1400, 400 }, true, { 1280, 200, 1280, 400 } },
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitInto : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitInto, KeepsTheWindowInsideTheFreeArea)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(tk::fitInto(c.frame, kArea, c.canShrink), c.fitted);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitInto, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(Placement, AWindowTallerThanTheScreenIsMovedUpOrShrunkAsItShows)
{
    tk::fitWindowsAsTheyOpen();
    const QRect area = tk::homeArea();
    ASSERT_FALSE(area.isEmpty());

    QWidget fixed(nullptr, Qt::Window | Qt::FramelessWindowHint);
    fixed.setFixedSize(200, area.height() - 50);
    fixed.move(area.left() + 10, area.top() + 100);
    fixed.show();
    EXPECT_EQ(fixed.pos(), QPoint(area.left() + 10, area.top() + 50));
    EXPECT_EQ(fixed.height(), area.height() - 50);

    QWidget sizeable(nullptr, Qt::Window | Qt::FramelessWindowHint);
    sizeable.resize(200, area.height() + 100);
    sizeable.move(area.left() + 10, area.top() + 100);
    sizeable.show();
    EXPECT_EQ(sizeable.geometry(), QRect(area.left() + 10, area.top(), 200, area.height()));
}

// A window of fixed size larger than the free area gives the room it lacks from its lists, which
// scroll: a band is cut out along a list's inner edge, what lies beyond it moves in, and lists side by
// side in two columns give together. A control other than a list crossing the band, or a list that
// would keep fewer than three rows, gives nothing (or only what it has), and the window fits all the
// same, its controls scrolling in it.
struct LargeFixedCase {
    const char* name;
    QSize lacking;        // how much larger than the free area the window is
    bool buttonBelow;     // a button under the list, which moves up with the cut
    bool secondColumn;    // a second list beside the first, in a panel of its own
    bool labelAcross;     // a label beside the list across its bottom edge: nothing can be cut there
    QSize given;          // what the window gives up
    int keptClear = 0;    // columns along the free area's right edge the window is kept out of
    bool labelHidden = false; // the label is hidden for now (a panel the window shows on a choice)
};

const LargeFixedCase kLargeFixedCases[] = {
    { "ListAtTheBottomGivesUpTheHeight", { 0, 12 }, false, false, false, { 0, 12 } },
    { "ControlsBelowTheListMoveUp", { 0, 12 }, true, false, false, { 0, 12 } },
    { "ListsSideBySideGiveTogether", { 0, 40 }, false, true, false, { 0, 40 } },
    { "ALabelAcrossTheCutKeepsTheSize", { 0, 12 }, false, false, true, { 0, 0 } },
    { "AHiddenLabelAcrossTheCutKeepsTheSizeToo", { 0, 12 }, false, false, true, { 0, 0 }, 0, true },
    { "ListTooShortGivesOnlyWhatItHas", { 0, 400 }, false, false, false, { 0, -1 } },
    { "TooWideGivesUpTheWidth", { 20, 0 }, false, false, false, { 20, 0 } },
    { "KeptClearOfAnotherWindowsControlsGivesUpTheWidth", { 0, 0 }, false, false, false, { 30, 0 }, 30 },
};

void PrintTo(const LargeFixedCase& c, std::ostream* os) { *os << c.name; }

class LargeFixedWindow : public ::testing::TestWithParam<LargeFixedCase> {};

TEST_P(LargeFixedWindow, GivesTheRoomItLacksFromItsLists)
{
    const LargeFixedCase& c = GetParam();
    tk::fitWindowsAsTheyOpen();
    const QRect area = tk::homeArea();
    ASSERT_FALSE(area.isEmpty());
    const QSize size(qMax(300, area.width() + c.lacking.width()), area.height() + c.lacking.height());
    const int listBottom = size.height() - 1 - (c.buttonBelow ? 60 : 0);
    // The short list is 200 pixels high.
    const int listTop = c.given.height() < 0 ? listBottom - 199 : 100;

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(size);
    const auto makeList = [](QWidget* parent, QRect geometry) {
        auto* list = new QListWidget(parent);
        list->setGeometry(geometry);
        for (int i = 0; i < 40; ++i)
            list->addItem(QString::number(i));
        return list;
    };
    const int half = size.width() / 2;
    QListWidget* list = makeList(&window, QRect(QPoint(0, listTop), QPoint(half - 1, listBottom)));
    QWidget* button = nullptr;
    if (c.buttonBelow) {
        button = new QWidget(&window);
        button->setGeometry(10, listBottom + 20, 80, 30);
    }
    QListWidget* other = nullptr;
    if (c.secondColumn) {
        auto* panel = new QWidget(&window);
        panel->setGeometry(QRect(QPoint(half, 0), QPoint(size.width() - 1, size.height() - 1)));
        other = makeList(panel, QRect(0, 50, half, size.height() - 50));
    }
    if (c.labelAcross) {
        auto* label = new QWidget(&window);
        label->setGeometry(half + 10, listBottom - 30, 50, 60);
        label->setHidden(c.labelHidden);
    }
    const QRect room = area.adjusted(0, 0, -c.keptClear, 0);
    if (c.keptClear)
        tk::fitWithin(&window, room);
    window.move(area.topLeft());
    window.show();

    const QScrollArea* view = tk::scrolledView(&window);
    const QSize given = size - (view ? view->widget()->size() : window.size());
    if (c.given.height() >= 0) {
        EXPECT_EQ(given, c.given);
    } else {
        // Down to three rows, and no further.
        EXPECT_GT(given.height(), 0);
        EXPECT_EQ(list->height(), 3 * list->fontMetrics().lineSpacing());
    }
    EXPECT_EQ(list->height(), listBottom - listTop + 1 - given.height());
    EXPECT_EQ(list->width(), half - given.width()) << "the list gives the width it lacks across";
    if (button) {
        EXPECT_EQ(button->y(), listBottom + 20 - given.height()) << "the button below the list moves up";
    }
    if (other) {
        EXPECT_EQ(other->height(), size.height() - 50 - given.height());
    }
    EXPECT_TRUE(room.contains(window.geometry()));
    const bool listsGaveEnough = given == c.lacking + QSize(c.keptClear, 0);
    EXPECT_EQ(view != nullptr, !listsGaveEnough) << "only a window the lists could not fit scrolls";
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeFixedWindow, ::testing::ValuesIn(kLargeFixedCases),
                         [](const ::testing::TestParamInfo<LargeFixedCase>& info) { return std::string(info.param.name); });

// A window whose two lists, side by side, gave room both ways to fit the free area may be told another
// size by the window system (on a busy machine, a report of a size it had on its way to its fitted one,
// read only once it shows). Fitted again, once framed, it takes back its fitted size: its lists gave
// what they had to give already, and give nothing more.
TEST(Placement, AWindowWhoseListsGaveTakesItsFittedSizeBackWhateverItWasTold)
{
    tk::fitWindowsAsTheyOpen();
    const QRect area = tk::homeArea();
    ASSERT_FALSE(area.isEmpty());
    const QSize made = area.size() + QSize(120, 80);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(made);
    QList<QListWidget*> lists;
    const int half = made.width() / 2;
    for (const QRect place : { QRect(0, 0, half, made.height()), QRect(half, 0, made.width() - half, made.height()) }) {
        auto* list = new QListWidget(&window);
        list->setGeometry(place);
        for (int i = 0; i < 80; ++i)
            list->addItem(QString::number(i));
        lists.append(list);
    }
    window.move(area.topLeft());
    window.show();
    ASSERT_EQ(tk::scrolledView(&window), nullptr) << "the lists fit it";
    const QSize fitted = window.size();
    ASSERT_TRUE(area.contains(window.geometry()));
    const QList<QRect> listPlaces = { lists[0]->geometry(), lists[1]->geometry() };

    const struct {
        const char* name;
        QSize told;
    } cases[] = {
        { "the size it was made with", made },
        { "wider only", QSize(made.width(), fitted.height()) },
        { "taller only", QSize(fitted.width(), made.height()) },
        { "smaller", fitted - QSize(50, 50) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.windowHandle()->resize(c.told);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == c.told; })) << "the window system's report";
        tk::fitOnScreen(&window);
        EXPECT_EQ(window.size(), fitted);
        EXPECT_EQ(lists[0]->geometry(), listPlaces[0]);
        EXPECT_EQ(lists[1]->geometry(), listPlaces[1]);
        EXPECT_EQ(tk::scrolledView(&window), nullptr);
    }
}

// A pane that lays its controls out itself as it is resized: a text area over the rest of it and, at
// its bottom, a panel of a fixed size with a button at its far end, hidden until the window shows it
// (a calculator opened by a choice). A cut that would leave the panel, once shown, partly outside the
// pane is not made: the window scrolls instead.
class PaneLaidOutOnResize : public QObject {
public:
    PaneLaidOutOnResize(QWidget* pane, int panelWidth) : QObject(pane), m_pane(pane)
    {
        text = new QPlainTextEdit(pane);
        for (int i = 0; i < 60; ++i)
            text->appendPlainText(QString::number(i));
        panel = new QWidget(pane);
        panel->resize(panelWidth, 60);
        button = new QWidget(panel);
        button->setGeometry(panelWidth - 50, 10, 40, 30);
        panel->hide();
        layOut();
        pane->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            layOut();
        return false;
    }
    QPlainTextEdit* text = nullptr;
    QWidget* panel = nullptr;
    QWidget* button = nullptr;

private:
    void layOut()
    {
        text->setGeometry(0, 0, m_pane->width(), m_pane->height() - panel->height());
        panel->move(0, m_pane->height() - panel->height());
    }
    QWidget* m_pane;
};

TEST(Placement, AHiddenPanelTheWindowPlacesAgainNeverEndsUpCut)
{
    tk::fitWindowsAsTheyOpen();
    const QRect area = tk::homeArea();
    ASSERT_FALSE(area.isEmpty());
    const struct {
        const char* name;
        QSize lacking;
        bool scrolls;
    } cases[] = {
        { "too tall: the text area gives, the panel moves up with the pane's bottom", { 0, 20 }, false },
        { "too wide: the panel would lose its far end, so the window scrolls", { 20, 0 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setFixedSize(area.size() + c.lacking);
        auto* pane = new QWidget(&window);
        pane->setGeometry(window.rect());
        auto* laidOut = new PaneLaidOutOnResize(pane, window.width());
        window.move(area.topLeft());
        window.show();
        laidOut->panel->show();
        EXPECT_TRUE(area.contains(window.geometry()));
        const QScrollArea* view = tk::scrolledView(&window);
        EXPECT_EQ(view != nullptr, c.scrolls);
        // Within the page the window scrolls, if it does.
        const QWidget* page = view ? view->widget() : &window;
        EXPECT_EQ(tk::shownPart(laidOut->button, page).size(), laidOut->button->size()) << "the panel's far button whole";
    }
}

TEST(Placement, CentringUsesTheHomeMonitorsFreeArea)
{
    QWidget w(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w.resize(300, 200);
    tk::centreOnScreen(&w);
    EXPECT_EQ(QRect(w.pos(), w.size()).center(), tk::homeArea().center());
}

// Every window that shows sends the window manager a base size it cannot count from into the negative,
// and a largest size no bigger than the desktop (a window that needs more keeps its own minimum);
// the limits the window set for itself stay.
TEST(Placement, EveryWindowShowsWithSaneSizeLimits)
{
    tk::fitWindowsAsTheyOpen();
    QSize desktop;
    for (const QScreen* s : QGuiApplication::screens())
        desktop = desktop.expandedTo(s->virtualSize());
    ASSERT_FALSE(desktop.isEmpty());

    struct Case {
        const char* name;
        QSize minimum;
        QSize maximum; // invalid: none set
        QSize expectedMaximum;
    };
    const Case cases[] = {
        { "never limited", QSize(0, 0), QSize(), desktop },
        { "a fixed size", QSize(300, 200), QSize(300, 200), QSize(300, 200) },
        { "a minimum only", QSize(150, 100), QSize(), desktop },
        { "a maximum past the desktop", QSize(0, 0), desktop * 3, desktop },
        { "a minimum past the desktop", desktop + QSize(40, 30), QSize(), desktop + QSize(40, 30) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget w(nullptr, Qt::Window | Qt::FramelessWindowHint);
        w.setMinimumSize(c.minimum);
        if (c.maximum.isValid())
            w.setMaximumSize(c.maximum);
        w.resize(c.minimum.expandedTo(QSize(120, 80)));
        w.show();
        ASSERT_NE(w.windowHandle(), nullptr);
        const QSize base = w.windowHandle()->baseSize();
        EXPECT_TRUE(base.width() >= 0 && base.height() >= 0) << base.width() << "x" << base.height();
        EXPECT_EQ(w.windowHandle()->maximumSize(), c.expectedMaximum);
        EXPECT_EQ(w.minimumSize(), c.minimum);
    }
}

} // namespace
