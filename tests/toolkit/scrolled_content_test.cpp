// A fixed window that its lists cannot fit into the free area shows its controls scrolling inside a
// window that fits; one that fits is left as it was laid out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "toolkit/Placement.h"
#include "toolkit/ScrolledContent.h"

namespace {

using tk::ScrolledFit;

struct SizeCase {
    const char* name;
    QSize page;
    ScrolledFit fit;
};

// In a room of 400 x 300, with bars 15 thick.
const SizeCase kSizeCases[] = {
    { "SmallerStaysAsItIs", { 300, 200 }, { { 300, 200 }, false, false } },
    { "AsLargeAsTheRoomStaysAsItIs", { 400, 300 }, { { 400, 300 }, false, false } },
    { "TooWideTakesABarBelow", { 500, 200 }, { { 400, 215 }, true, false } },
    { "TooWideWithNoRoomBelowForTheBarScrollsDownToo", { 500, 290 }, { { 400, 300 }, true, true } },
    { "TooTallTakesABarBeside", { 300, 400 }, { { 315, 300 }, false, true } },
    { "TooTallWhoseBarMakesItTooWideScrollsAcrossToo", { 390, 400 }, { { 400, 300 }, true, true } },
    { "TooLargeBothWays", { 800, 600 }, { { 400, 300 }, true, true } },
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ScrolledFitOf : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScrolledFitOf, TakesTheBarsItNeedsWithinTheRoom)
{
    const SizeCase& c = GetParam();
    const ScrolledFit fit = tk::scrolledFit(c.page, QSize(400, 300), 15);
    EXPECT_EQ(fit.inside, c.fit.inside);
    EXPECT_EQ(fit.across, c.fit.across);
    EXPECT_EQ(fit.down, c.fit.down);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrolledFitOf, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// A window of fixed size with a row of buttons across its whole width (no list to give room), a hidden
// label, and a box at the far end of the row from where reading starts.
struct WindowCase {
    const char* name;
    QSize beyond; // how much larger than the free area
    Qt::LayoutDirection direction;
    bool across;  // the scroll bars it takes
    bool down;
};

const WindowCase kWindowCases[] = {
    { "FitsAndStaysAsItWasLaidOut", { -100, -100 }, Qt::RightToLeft, false, false },
    { "TooWideRightToLeft", { 200, -100 }, Qt::RightToLeft, true, false },
    { "TooWideLeftToRight", { 200, -100 }, Qt::LeftToRight, true, false },
    { "TooTall", { -100, 150 }, Qt::RightToLeft, false, true },
    { "TooLargeBothWays", { 300, 150 }, Qt::RightToLeft, true, true },
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class RowAcrossAFixedWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override
    {
        tk::fitWindowsAsTheyOpen();
        area = tk::homeArea();
        ASSERT_FALSE(area.isEmpty());
        const WindowCase& c = GetParam();
        designed = area.size() + c.beyond;
        window.setLayoutDirection(c.direction);
        window.setFixedSize(designed);
        // The row runs from where reading starts, and so does the Tab order.
        const int across = designed.width() / 100;
        for (int i = 0; i < across; ++i) {
            auto* b = new QPushButton(QString::number(i), &window);
            const int x = c.direction == Qt::RightToLeft ? designed.width() - (i + 1) * 100 + 10 : i * 100;
            b->setGeometry(x, 20, 90, 30);
            row.append(b);
        }
        hidden = new QLabel(QStringLiteral("hidden"), &window);
        hidden->setGeometry(10, 60, 80, 20);
        hidden->hide();
        // At the bottom, at the end of the row from where reading starts.
        farBox = new QLineEdit(&window);
        const int farX = c.direction == Qt::RightToLeft ? 0 : designed.width() - 120;
        farBox->setGeometry(farX, designed.height() - 40, 120, 30);
        startButton = row.first();
        startButton->setFocus();
        for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            places.append({ w, w->geometry() });
        window.move(area.topLeft());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Whether the whole of `w` shows in the window now.
    bool inView(const QWidget* w) const
    {
        const QWidget* viewport = tk::scrolledView(&window) ? tk::scrolledView(&window)->viewport() : &window;
        const QRect at(w->mapTo(&window, QPoint()), w->size());
        return QRect(viewport->mapTo(&window, QPoint()), viewport->size()).contains(at);
    }

    QRect area;
    QSize designed;
    QWidget window { nullptr, Qt::Window | Qt::FramelessWindowHint };
    QList<QPushButton*> row;
    QLabel* hidden = nullptr;
    QLineEdit* farBox = nullptr;
    QPushButton* startButton = nullptr;
    QList<std::pair<QWidget*, QRect>> places;
};

TEST_P(RowAcrossAFixedWindow, FitsTheFreeAreaWithEveryControlInReach)
{
    EXPECT_TRUE(area.contains(window.geometry())) << "window " << window.geometry().x() << "," << window.geometry().y()
                                                  << " " << window.width() << "x" << window.height();
    const QScrollArea* view = tk::scrolledView(&window);
    const bool fits = designed.width() <= area.width() && designed.height() <= area.height();
    ASSERT_EQ(view == nullptr, fits);
    if (fits) {
        EXPECT_EQ(window.size(), designed);
        for (const auto& [w, place] : places) {
            EXPECT_EQ(w->parentWidget(), &window);
            EXPECT_EQ(w->geometry(), place);
        }
        return;
    }

    // The controls stand on the page as they stood in the window, in the same stacking order.
    const QWidget* page = view->widget();
    EXPECT_EQ(page->size(), designed);
    QList<QWidget*> stacked;
    for (QObject* o : page->children())
        stacked.append(qobject_cast<QWidget*>(o));
    ASSERT_EQ(stacked.size(), places.size());
    for (int i = 0; i < places.size(); ++i) {
        EXPECT_EQ(stacked[i], places[i].first);
        EXPECT_EQ(stacked[i]->geometry(), places[i].second);
    }
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_TRUE(farBox->isVisible());
    EXPECT_EQ(window.focusWidget(), startButton);
    // A window too large one way only scrolls that way: the bar takes its room from the other.
    EXPECT_EQ(view->horizontalScrollBar()->isVisible(), GetParam().across);
    EXPECT_EQ(view->verticalScrollBar()->isVisible(), GetParam().down);
    EXPECT_EQ(view->viewport()->width() + view->horizontalScrollBar()->maximum(), designed.width());
    EXPECT_EQ(view->viewport()->height() + view->verticalScrollBar()->maximum(), designed.height());

    // The page opens where reading starts; Tab along the row brings each control into view in turn.
    EXPECT_TRUE(inView(startButton));
    for (int i = 0; i < row.size() + 2 && window.focusWidget() != farBox; ++i) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(inView(window.focusWidget())) << "control " << i << " reached with Tab";
    }
    EXPECT_EQ(window.focusWidget(), farBox);
}

// A window fitted again (its frame known, or the room it may take narrowed) keeps its one page and
// only takes the size of its new room.
using FittedAgain = RowAcrossAFixedWindow;

TEST_P(FittedAgain, KeepsItsPageAndTakesTheSizeOfItsNewRoom)
{
    const QScrollArea* view = tk::scrolledView(&window);
    ASSERT_NE(view, nullptr);
    const QRect narrower = area.adjusted(0, 0, -150, 0);
    tk::fitWithin(&window, narrower);
    tk::fitOnScreen(&window);
    EXPECT_EQ(tk::scrolledView(&window), view);
    EXPECT_EQ(window.findChildren<QScrollArea*>().size(), 1);
    EXPECT_EQ(view->widget()->size(), designed);
    EXPECT_TRUE(narrower.contains(window.geometry()));
    EXPECT_EQ(view->geometry(), window.rect());
}

// The window system has the last word on a window's size, and may tell a fitted window another one (on
// a busy machine, a report of the size it had before it was fitted, read only once it shows): its
// view fills it at whatever size it is told, every part of the page in reach, and fitted again (once
// framed) it takes back the size it was fitted to, its page as it was.
using ToldAnotherSize = RowAcrossAFixedWindow;

TEST_P(ToldAnotherSize, FillsWhatItIsToldAndTakesItsOwnSizeBackWhenFittedAgain)
{
    const QScrollArea* view = tk::scrolledView(&window);
    ASSERT_NE(view, nullptr);
    const QSize fitted = window.size();
    const auto filled = [&] {
        return view->geometry() == window.rect()
            && view->viewport()->width() + view->horizontalScrollBar()->maximum() == designed.width()
            && view->viewport()->height() + view->verticalScrollBar()->maximum() == designed.height();
    };
    // Smaller than fitted as well as the size it was made with.
    for (const QSize told : { designed, fitted - QSize(60, 40) }) {
        SCOPED_TRACE(::testing::PrintToString(told.width()) + "x" + ::testing::PrintToString(told.height()));
        window.windowHandle()->resize(told);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == told; })) << "the window system's report";
        EXPECT_TRUE(QTest::qWaitFor(filled)) << "view " << view->width() << "x" << view->height();
        tk::fitOnScreen(&window);
        EXPECT_EQ(window.size(), fitted);
        EXPECT_EQ(tk::scrolledView(&window), view);
        EXPECT_EQ(view->widget()->size(), designed);
        EXPECT_TRUE(QTest::qWaitFor(filled)) << "view " << view->width() << "x" << view->height();
        EXPECT_EQ(view->horizontalScrollBar()->isVisible(), GetParam().across);
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), GetParam().down);
    }
}

std::string caseName(const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, RowAcrossAFixedWindow, ::testing::ValuesIn(kWindowCases), caseName);
// Those too large for the free area.
INSTANTIATE_TEST_SUITE_P(Cases, FittedAgain, ::testing::ValuesIn(std::begin(kWindowCases) + 1, std::end(kWindowCases)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Cases, ToldAnotherSize, ::testing::ValuesIn(std::begin(kWindowCases) + 1, std::end(kWindowCases)),
                         caseName);

} // namespace
