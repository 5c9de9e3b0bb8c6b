// The drawn frame of the biographies and About windows: moving by the bar, resizing by the right and
// bottom borders down to the minimum size, and the close button.

#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

#include "books/WindowSkin.h"
#include "books/frmAbout.h"
#include "books/frmSera.h"
#include "platform/Twips.h"
#include "SkinMouse.h"

namespace {

using books::WindowSkin;
using skintest::Drag;

struct SkinnedWindow {
    const char* name;
    std::function<WindowSkin*()> open;
    std::function<bool()> loaded;
};

void PrintTo(const SkinnedWindow& w, std::ostream* os) { *os << w.name; }

const SkinnedWindow kWindows[] = {
    {"frmSera", [] { frmSera::showWindow(); return static_cast<WindowSkin*>(frmSera::instance()); },
     [] { return frmSera::isLoaded(); }},
    {"frmAbout", [] { frmAbout::showWindow(); return static_cast<WindowSkin*>(frmAbout::instance()); },
     [] { return frmAbout::isLoaded(); }},
};

class SkinFrame : public testing::TestWithParam<SkinnedWindow> {
protected:
    void SetUp() override
    {
        w = GetParam().open();
        ASSERT_TRUE(w->isVisible());
    }
    void TearDown() override
    {
        if (GetParam().loaded())
            w->Unload();
        skintest::settle();
    }
    bool sameImage(const QPixmap& a, const QPixmap& b) { return a.toImage() == b.toImage(); }
    WindowSkin* w = nullptr;
};

TEST_P(SkinFrame, DraggingTheBarOrTheRightCapMovesTheWindow)
{
    for (QWidget* handle : {static_cast<QWidget*>(w->picTitle), static_cast<QWidget*>(w->Image1)}) {
        const QPoint start = w->pos();
        Drag drag(handle, QPoint(1, 10));
        drag.moveBy(15, 5);
        drag.moveBy(25, 20);
        EXPECT_EQ(w->pos(), start + QPoint(40, 25));
        drag.release();
        // Once the button is up the pointer no longer carries the window.
        skintest::hover(handle, QPoint(2, 2));
        EXPECT_EQ(w->pos(), start + QPoint(40, 25));
    }
}

TEST_P(SkinFrame, PressingTheTitleTextOrTheCloseButtonDoesNotMoveTheWindow)
{
    const QPoint start = w->pos();
    {
        Drag drag(w->Label1, QPoint(5, 5));
        drag.moveBy(60, 40);
        drag.release();
    }
    EXPECT_EQ(w->pos(), start);
    {
        Drag drag(w->picExit, QPoint(10, 10));
        drag.moveBy(-80, 50);
        drag.release();
    }
    EXPECT_EQ(w->pos(), start);
    EXPECT_TRUE(GetParam().loaded());
}

TEST_P(SkinFrame, RightBorderNarrowsBelowTheMinimumWhileHeldAndClampsOnRelease)
{
    const int height = w->height();
    Drag drag(w->picRight, QPoint(1, 30));
    drag.moveTo(QPoint(100 - w->width(), 30));
    EXPECT_EQ(w->width(), 100);
    drag.release();
    EXPECT_EQ(platform::twips(w->width()), WindowSkin::MinWidth);
    EXPECT_EQ(w->height(), height);
}

TEST_P(SkinFrame, BordersFollowThePointerAndTheBarKeepsItsRightEnd)
{
    const QSize start = w->size();
    {
        Drag drag(w->picRight, QPoint(0, 30));
        drag.moveBy(30, 0);
        drag.moveBy(20, 0);
        EXPECT_EQ(w->width(), start.width() + 50);
        drag.release();
    }
    {
        Drag drag(w->picBottom, QPoint(100, 0));
        drag.moveBy(0, -70);
        EXPECT_EQ(w->height(), start.height() - 70);
        drag.release();
    }
    EXPECT_EQ(w->size(), QSize(start.width() + 50, start.height() - 70));
    EXPECT_EQ(w->picRight->geometry().right(), w->width() - 1);
    EXPECT_EQ(w->picBottom->geometry().bottom(), w->height() - 1);
    EXPECT_EQ(w->Image1->x(), w->width() - 3);
    EXPECT_EQ(w->picExit->x(), w->width() - 3 - 20);
    EXPECT_EQ(w->picMin->x(), w->width() - 6 - 40);
}

TEST_P(SkinFrame, DragsThatWouldLeaveNoWindowSetTheMinimumAtOnce)
{
    struct Case {
        const char* border;
        bool right;
    };
    for (const Case& c : {Case{"right", true}, Case{"bottom", false}}) {
        SCOPED_TRACE(c.border);
        const QSize start = w->size();
        QWidget* strip = c.right ? static_cast<QWidget*>(w->picRight) : static_cast<QWidget*>(w->picBottom);
        Drag drag(strip, QPoint(0, 0));
        if (c.right)
            drag.moveTo(QPoint(-start.width() - 50, 0));
        else
            drag.moveTo(QPoint(0, -start.height() - 50));
        // Still held: the window already has its minimum in that direction.
        if (c.right) {
            EXPECT_EQ(platform::twips(w->width()), WindowSkin::MinWidth);
            EXPECT_EQ(w->height(), start.height());
        } else {
            EXPECT_EQ(platform::twips(w->height()), WindowSkin::MinHeight);
            EXPECT_EQ(w->width(), start.width());
        }
        drag.release();
        EXPECT_EQ(platform::twips(c.right ? w->width() : w->height()),
                  c.right ? WindowSkin::MinWidth : WindowSkin::MinHeight);
    }
}

TEST_P(SkinFrame, BottomBorderBelowTheMinimumClampsOnRelease)
{
    Drag drag(w->picBottom, QPoint(50, 1));
    drag.moveTo(QPoint(50, 30 - w->height()));
    EXPECT_EQ(w->height(), 30);
    drag.release();
    EXPECT_EQ(platform::twips(w->height()), WindowSkin::MinHeight);
}

TEST_P(SkinFrame, PointerOverABorderWithoutAPressResizesNothing)
{
    const QSize start = w->size();
    skintest::hover(w->picRight, QPoint(-40, 10));
    skintest::hover(w->picBottom, QPoint(10, 40));
    EXPECT_EQ(w->size(), start);
}

TEST_P(SkinFrame, LeftBorderDoesNotResize)
{
    const QSize start = w->size();
    const QPoint place = w->pos();
    Drag drag(w->Picture1, QPoint(1, 40));
    drag.moveBy(-60, 30);
    drag.release();
    EXPECT_EQ(w->size(), start);
    EXPECT_EQ(w->pos(), place);
}

TEST_P(SkinFrame, CloseButtonShowsPressedOnlyWhileHeldOverIt)
{
    const QPixmap normal = w->titleButton->Picture();
    const QPixmap pressed = w->titleButton2->Picture();
    ASSERT_FALSE(sameImage(normal, pressed));
    EXPECT_TRUE(sameImage(w->picExit->Picture(), normal));

    skintest::hover(w->picExit, QPoint(10, 10));
    EXPECT_TRUE(sameImage(w->picExit->Picture(), normal)) << "passing over without a press";

    Drag drag(w->picExit, QPoint(10, 10));
    EXPECT_TRUE(sameImage(w->picExit->Picture(), pressed));
    drag.moveTo(QPoint(20, 20));  // the edge still counts as inside
    EXPECT_TRUE(sameImage(w->picExit->Picture(), pressed));
    drag.moveTo(QPoint(21, 10));
    EXPECT_TRUE(sameImage(w->picExit->Picture(), normal));
    drag.moveTo(QPoint(5, 5));
    EXPECT_TRUE(sameImage(w->picExit->Picture(), pressed));
    drag.moveTo(QPoint(-30, 40));
    drag.release();
    EXPECT_TRUE(sameImage(w->picExit->Picture(), normal));
    skintest::settle();
    EXPECT_TRUE(GetParam().loaded()) << "released outside the button: the window stays";
    EXPECT_TRUE(w->isVisible());
}

TEST_P(SkinFrame, CloseButtonPressedAndReleasedOnItClosesTheWindow)
{
    skintest::click(w->picExit, QPoint(10, 10));
    EXPECT_FALSE(GetParam().loaded());
    skintest::settle();
    // Opening again loads a new window.
    WindowSkin* again = GetParam().open();
    EXPECT_TRUE(again->isVisible());
    w = again;
}

TEST_P(SkinFrame, BarIsTiledAcrossTheFullScreenWidth)
{
    const int screenWidth = w->screen()->geometry().width();
    Drag drag(w->picRight, QPoint(0, 30));
    drag.moveBy(screenWidth - w->width(), 0);
    drag.release();
    ASSERT_EQ(w->width(), screenWidth);

    const QImage bar = w->picTitle->grab().toImage();
    const QImage tile = w->titleBack->Picture().toImage();
    const QImage cap = w->titleRight->Picture().toImage();
    for (int x : {59, w->Label1->geometry().right() + 5, screenWidth - 30}) {
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(bar.pixel(x, y), tile.pixel(0, y)) << "column " << x << " row " << y;
    }
    for (int y = 0; y < 20; ++y)
        ASSERT_EQ(bar.pixel(screenWidth - 1, y), cap.pixel(2, y)) << "right cap, row " << y;
    EXPECT_EQ(w->picExit->geometry().right(), screenWidth - 4);
}

TEST_P(SkinFrame, OpeningAgainWhileOpenBringsTheSameWindow)
{
    Drag drag(w->picTitle, QPoint(1, 5));
    drag.moveBy(12, 7);
    drag.release();
    const QPoint moved = w->pos();
    EXPECT_EQ(GetParam().open(), w);
    EXPECT_EQ(w->pos(), moved);
}

INSTANTIATE_TEST_SUITE_P(BothWindows, SkinFrame, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<SkinnedWindow>& info) { return std::string(info.param.name); });

} // namespace
