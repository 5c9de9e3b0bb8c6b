#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "toolkit/Placement.h"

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

// A window of fixed size a little taller than the screen gives the height it lacks up from the list at
// its bottom, which scrolls; a window whose bottom holds no list, or one too short to give, keeps its
// size and stands at the top.
struct TallFixedCase {
    const char* name;
    int lacking;      // how much taller than the free area the window is
    bool listAtBottom;
    bool shortened;
};

const TallFixedCase kTallFixedCases[] = {
    { "ListAtTheBottomGivesUpTheHeight", 12, true, true },
    { "NoListAtTheBottomKeepsTheSize", 12, false, false },
    { "ListTooShortToGiveKeepsTheSize", 180, true, false },
};

void PrintTo(const TallFixedCase& c, std::ostream* os) { *os << c.name; }

class TallFixedWindow : public ::testing::TestWithParam<TallFixedCase> {};

TEST_P(TallFixedWindow, ShowsWhole)
{
    const TallFixedCase& c = GetParam();
    tk::fitWindowsAsTheyOpen();
    const QRect area = tk::homeArea();
    ASSERT_FALSE(area.isEmpty());
    const int height = area.height() + c.lacking;

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(300, height);
    QListWidget list(&window);
    list.setGeometry(0, height - 200 - (c.listAtBottom ? 0 : 60), 300, 200);
    for (int i = 0; i < 40; ++i)
        list.addItem(QString::number(i));
    window.move(area.topLeft());
    window.show();

    if (c.shortened) {
        EXPECT_EQ(window.geometry(), QRect(area.topLeft(), QSize(300, area.height())));
        EXPECT_EQ(list.geometry(), QRect(0, height - 200, 300, 200 - c.lacking)) << "the list ends at the window's bottom";
    } else {
        EXPECT_EQ(window.geometry(), QRect(area.topLeft(), QSize(300, height)));
        EXPECT_EQ(list.height(), 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TallFixedWindow, ::testing::ValuesIn(kTallFixedCases),
                         [](const ::testing::TestParamInfo<TallFixedCase>& info) { return std::string(info.param.name); });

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
