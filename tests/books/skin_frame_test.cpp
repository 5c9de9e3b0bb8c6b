// The drawn frame of the biographies and About windows: moving by the bar, resizing by the right and
// bottom borders down to the minimum size, the close button, and the content in whatever room the
// window has: as designed in a window as large as its design or larger, readable whole (text areas
// wrapping and scrolling, the name column scrolling) in a smaller one, as a small screen at a large
// scale leaves it.

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "books/WindowSkin.h"
#include "books/frmAbout.h"
#include "books/frmSera.h"
#include "platform/Twips.h"
#include "toolkit/ScrolledContent.h"
#include "SkinMouse.h"
#include "TestSupport.h"

namespace {

using books::WindowSkin;
using skintest::Drag;

// A control of the window and where its design puts it, in twips from the window's corner.
using Designed = std::pair<QWidget*, QRect>;

struct SkinnedWindow {
    const char* name;
    std::function<WindowSkin*()> open;
    std::function<bool()> loaded;
    QSize design; // twips
    std::function<std::vector<Designed>(WindowSkin*)> designed;
    const char16_t* caption; // its name in the taskbar and the window lists
};

void PrintTo(const SkinnedWindow& w, std::ostream* os) { *os << w.name; }

const SkinnedWindow kWindows[] = {
    {"frmSera", [] { frmSera::showWindow(); return static_cast<WindowSkin*>(frmSera::instance()); },
     [] { return frmSera::isLoaded(); }, QSize(11400, 8145),
     [](WindowSkin* w) {
         auto* sera = static_cast<frmSera*>(w);
         return std::vector<Designed>{
             {sera->Text1[0], QRect(240, 480, 8895, 6735)},
             {sera->Text1[13], QRect(240, 480, 8895, 6735)},
             {sera->choiceLabel(0), QRect(9360, 480, 1680, 450)},
             {sera->choiceLabel(13), QRect(9360, 6720, 1680, 450)},
             {sera->Shape[13], QRect(9360, 6720, 1815, 450)},
             {sera->Label16, QRect(9360, 7440, 1680, 450)},
         };
     },
     u"سير المعصومين عليهم السلام"},
    {"frmAbout", [] { frmAbout::showWindow(); return static_cast<WindowSkin*>(frmAbout::instance()); },
     [] { return frmAbout::isLoaded(); }, QSize(8070, 6135),
     [](WindowSkin* w) { return std::vector<Designed>{{static_cast<frmAbout*>(w)->Text1, QRect(240, 480, 7575, 5415)}}; },
     u"حول البرنامج"},
};

QRect onWindow(const QWidget* c, const QWidget* window) { return QRect(c->mapTo(window, QPoint()), c->size()); }

// What the user reads and chooses: text areas, labels and the shapes under them, leaving out the frame
// and the parts of a scrolling control; what stands on a scrolled page counts, not the page's view.
void collect(const WindowSkin* w, const QWidget* under, QList<QWidget*>& out)
{
    for (QWidget* c : under->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c->isWindow() || !c->isVisibleTo(w) || c == w->picTitle || c == w->picRight || c == w->picBottom
            || c == w->Picture1)
            continue;
        if (auto* page = qobject_cast<QScrollArea*>(c))
            collect(w, page->widget(), out);
        else if (qobject_cast<QPlainTextEdit*>(c) || c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            out << c;
        else
            collect(w, c, out);
    }
}

// Brings the control into view in the scrolled page it stands on, if any.
void scrollTo(QWidget* c, const QWidget* window)
{
    for (QWidget* p = c->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* view = qobject_cast<QScrollArea*>(p))
            view->ensureWidgetVisible(c, 0, 0);
}

QString where(const QWidget* c)
{
    const auto* label = qobject_cast<const QLabel*>(c);
    return QString::fromLatin1(c->metaObject()->className()) + (label ? u' ' + label->text() : QString());
}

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

// The frame draws no system title, but the taskbar and the window lists name the window by it: the
// name the strip's button or the drawn title bar gives the window.
TEST_P(SkinFrame, IsNamedInTheWindowListsAsTheProgramCallsIt)
{
    EXPECT_EQ(w->windowTitle(), QString::fromUtf16(GetParam().caption));
}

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

TEST_P(SkinFrame, ContentStandsAsDesignedInAWindowAsLargeAsItsDesignOrLarger)
{
    const QSize design = platform::sizeTw(GetParam().design.width(), GetParam().design.height());
    ASSERT_EQ(w->size(), design) << "opens at its design size";
    const std::pair<const char*, QSize> rooms[] = {
        {"the design size", design},
        {"wider", design + QSize(300, 0)},
        {"taller", design + QSize(0, 200)},
        {"widened after a narrowing", design},
    };
    w->resize(design - QSize(300, 250));
    for (const auto& [name, size] : rooms) {
        SCOPED_TRACE(name);
        w->resize(size);
        for (const auto& [control, twips] : GetParam().designed(w)) {
            SCOPED_TRACE(where(control).toStdString());
            EXPECT_EQ(onWindow(control, w), platform::rectTw(twips.x(), twips.y(), twips.width(), twips.height()));
            EXPECT_EQ(tk::shownPart(control, w), onWindow(control, w)) << "shows whole";
        }
    }
}

TEST_P(SkinFrame, ContentShowsWholeWithinTheBordersInASmallerWindow)
{
    const QSize design = platform::sizeTw(GetParam().design.width(), GetParam().design.height());
    // The sizes a 1024 x 600 screen leaves the window at the desktop's scales (a panel taking a little
    // more at the largest), and windows the user narrowed or shortened.
    const std::pair<const char*, QSize> rooms[] = {
        {"1024x600 at 1.25", QSize(819, 480)},
        {"1024x600 at 1.5", QSize(682, 400)},
        {"1024x600 at 2", QSize(512, 300)},
        {"1024x600 at 2 under a panel", QSize(512, 285)},
        {"narrowed", QSize(design.width() - 150, design.height())},
        {"shortened", QSize(design.width(), design.height() - 150)},
    };
    for (const auto& [name, size] : rooms) {
        SCOPED_TRACE(name);
        w->resize(size);
        QCoreApplication::processEvents();
        // Between the left and right borders, below the bar and above the bottom border.
        const QRect inside = w->rect().adjusted(2, 20, -2, -2);
        QList<QWidget*> content;
        collect(w, w, content);
        ASSERT_FALSE(content.isEmpty());
        QList<QRect> texts;
        for (QWidget* c : content) {
            SCOPED_TRACE(where(c).toStdString());
            scrollTo(c, w);
            const QRect shown = tk::shownPart(c, w);
            EXPECT_EQ(shown, onWindow(c, w)) << "shows whole once scrolled to";
            EXPECT_TRUE(inside.contains(shown)) << "within the borders";
            if (qobject_cast<QPlainTextEdit*>(c))
                texts << shown;
        }
        // A text area keeps clear of every other control it could hide.
        for (const QRect& text : texts) {
            for (QWidget* c : content) {
                if (!qobject_cast<QPlainTextEdit*>(c)) {
                    EXPECT_FALSE(text.intersects(tk::shownPart(c, w))) << where(c).toStdString();
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, SkinFrame, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<SkinnedWindow>& info) { return std::string(info.param.name); });

} // namespace
