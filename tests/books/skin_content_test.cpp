// The content of the biographies and About windows in whatever room their window has: as designed in a
// window as large as its design or larger, and readable whole (text areas wrapping and scrolling, the
// name column scrolling) in a smaller one, as a small screen at a large scale leaves it.

#include <QPlainTextEdit>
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

namespace {

using books::WindowSkin;

// A control of the window and where its design puts it, in twips from the window's corner.
using Designed = std::pair<QWidget*, QRect>;

struct SkinnedWindow {
    const char* name;
    std::function<WindowSkin*()> open;
    std::function<bool()> loaded;
    std::function<std::vector<Designed>(WindowSkin*)> designed;
};

void PrintTo(const SkinnedWindow& w, std::ostream* os) { *os << w.name; }

const SkinnedWindow kWindows[] = {
    {"frmSera", [] { frmSera::showWindow(); return static_cast<WindowSkin*>(frmSera::instance()); },
     [] { return frmSera::isLoaded(); },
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
     }},
    {"frmAbout", [] { frmAbout::showWindow(); return static_cast<WindowSkin*>(frmAbout::instance()); },
     [] { return frmAbout::isLoaded(); },
     [](WindowSkin* w) { return std::vector<Designed>{{static_cast<frmAbout*>(w)->Text1, QRect(240, 480, 7575, 5415)}}; }},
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

class SkinContent : public testing::TestWithParam<SkinnedWindow> {
protected:
    void SetUp() override
    {
        w = GetParam().open();
        ASSERT_TRUE(w->isVisible());
        design = w->size();
    }
    void TearDown() override
    {
        if (GetParam().loaded())
            w->Unload();
        skintest::settle();
    }
    WindowSkin* w = nullptr;
    QSize design;
};

TEST_P(SkinContent, StandsAsDesignedInAWindowAsLargeAsItsDesignOrLarger)
{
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

TEST_P(SkinContent, ShowsWholeWithinTheBordersInASmallerWindow)
{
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

INSTANTIATE_TEST_SUITE_P(BothWindows, SkinContent, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<SkinnedWindow>& info) { return std::string(info.param.name); });

} // namespace
