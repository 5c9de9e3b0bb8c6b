// With no window manager nothing maximises the full-screen book viewer, nothing frames the book lists
// and nothing lets the user move or close a window: the viewer fills its monitor itself, whatever that
// monitor's place among others and the desktop's scale, and the lists that open over it leave its
// column of buttons showing, so that each button can be clicked. What shows is read from the screen.
#include "DesktopFixture.h"
#include "Desktops.h"
#include "ViewerPlaces.h"

#include <QtMath>

namespace {

using testsupport::XDesktop;
using testsupport::XMonitor;
using testsupport::XPaint;
using testsupport::XWindow;

using BareDesktop = desktops::Desktop;
using desktops::kPrimaryRight;

const BareDesktop kDesktops[] = {
    // The viewer's design is taller than this screen at its scale, and the list as wide as the viewer.
    { "Laptop1366x768AtScale150", { 1366, 768 }, {}, { 0, 0, 1366, 768 }, 6 },
    // The viewer fits the monitor at its design size, and would stand in a corner of it.
    { "PrimaryRightOfAnother", { 2560, 1440 }, kPrimaryRight, { 1280, 0, 1280, 1440 }, 4 },
    // At its design size the viewer would run past the screen's right edge, buttons and all.
    { "PrimaryRightOfAnotherAtScale2", { 2560, 1440 }, kPrimaryRight, { 1280, 0, 1280, 1440 }, 8 },
};

class BareDesktopViewer : public DesktopTest, public ::testing::WithParamInterface<BareDesktop> {
protected:
    qreal scale() const { return GetParam().quarters / 4.0; }
    int scaled(int tw) const { return qRound(platform::px(tw) * scale()); }
    void clickScaled(const stripplaces::Place& control)
    {
        const QPoint tw = control.centre();
        clickAt(strip(), QPoint(scaled(tw.x()), scaled(tw.y())));
    }

    bool unfold()
    {
        const int unfolded = scaled(2625);
        if (strip().client.height() < unfolded - 1)
            clickScaled(stripplaces::Unfold);
        return desk.waitWhileRunning([&] { return strip().client.height() >= unfolded - 1; });
    }

    // The `count` windows that came since `before`, once mapped; fewer when they did not come.
    QList<XWindow> cameSince(const QSet<unsigned long>& before, int count)
    {
        QList<XWindow> found;
        desk.waitWhileRunning([&] {
            found.clear();
            for (const XWindow& w : desk.windows()) {
                if (!before.contains(w.id) && w.viewable)
                    found.append(w);
            }
            return found.size() >= count;
        });
        return found;
    }

    // The book lists are of fixed size; the viewer may be resized.
    bool fixedSize(const XWindow& w)
    {
        const testsupport::XSizeHints h = desk.sizeHints(w.id);
        return h.valid && h.minSize.isValid() && h.minSize == h.maxSize;
    }

    // The window's inside lies on the home monitor and fills it but for the pixels a scaled window is
    // rounded short of the edges by.
    bool fillsHome(const XWindow& w) const
    {
        const QRect home = GetParam().home;
        const int slack = qCeil(2 * scale());
        return home.contains(w.client) && w.client.width() >= home.width() - slack
            && w.client.height() >= home.height() - slack;
    }

    // Each of the viewer's three buttons shows whole on the screen, nothing of the program over it.
    bool buttonsShow(unsigned long viewer)
    {
        return XDesktop::waitUntil([&] { return buttonsSeen(viewer).empty(); });
    }
    // The buttons that do not show, and what the screen shows of each, for a failure message.
    std::string buttonsSeen(unsigned long viewer)
    {
        static const char* const names[] = { "first book", "Sahifa", "copy" };
        const XWindow v = desk.window(viewer);
        std::string out;
        for (viewerplaces::Button b : { viewerplaces::FirstBook, viewerplaces::Sahifa, viewerplaces::Copy }) {
            const QRect r = viewerplaces::button(v.client, scale(), b);
            const XPaint p = desk.paint(viewer, r);
            if (p.pixels != r.width() * r.height() || p.covered != 0 || p.differing != 0)
                out += std::string(names[b]) + " at " + ::testing::PrintToString(r) + ": " + std::to_string(p.pixels)
                    + " pixels on the screen, " + std::to_string(p.covered) + " covered, "
                    + std::to_string(p.differing) + " not its own; ";
        }
        return out;
    }
    // The window shows whole on the screen, in front of the others.
    bool inFront(unsigned long id)
    {
        return XDesktop::waitUntil([&] {
            const XPaint p = desk.paint(id);
            return p.pixels > 0 && p.covered == 0 && p.differing == 0;
        });
    }
    void clickButton(unsigned long viewer, viewerplaces::Button b)
    {
        const XWindow v = desk.window(viewer);
        clickAt(v, viewerplaces::button(v.client, scale(), b).center() - v.client.topLeft());
    }
};

TEST_P(BareDesktopViewer, TheViewerFillsItsMonitorAndTheListsLeaveItsButtonsShowing)
{
    desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale()));
    START_DESKTOP(GetParam().screen, GetParam().monitors, QStringLiteral("none"));
    ASSERT_TRUE(startProgram()) << desk.report();
    ASSERT_TRUE(unfold());
    QSet<unsigned long> before = ids();
    clickScaled(stripplaces::Books);
    const QList<XWindow> opened = cameSince(before, 2);
    ASSERT_EQ(opened.size(), 2) << "the viewer and the book's list";
    const bool listFirst = fixedSize(opened[0]);
    XWindow list = opened[listFirst ? 0 : 1];
    XWindow viewer = opened[listFirst ? 1 : 0];
    ASSERT_TRUE(fixedSize(list) && !fixedSize(viewer)) << "one of fixed size, one that may be resized";

    EXPECT_TRUE(standsAs(viewer, [&](const XWindow& now) { return fillsHome(now); }))
        << "the viewer stands at " << ::testing::PrintToString(viewer.client) << " on the monitor "
        << ::testing::PrintToString(GetParam().home);
    EXPECT_TRUE(standsAs(list, [&](const XWindow& now) { return GetParam().home.contains(now.client); }))
        << "the list stands at " << ::testing::PrintToString(list.client);
    EXPECT_TRUE(buttonsShow(viewer.id)) << "with the list open: " << buttonsSeen(viewer.id);

    // The Sahifa's list opens from the second button, and leaves the buttons showing too.
    before = ids();
    clickButton(viewer.id, viewerplaces::Sahifa);
    const QList<XWindow> sahifaOpened = cameSince(before, 1);
    ASSERT_EQ(sahifaOpened.size(), 1) << "the Sahifa's list";
    XWindow sahifa = sahifaOpened.first();
    EXPECT_TRUE(standsAs(sahifa, [&](const XWindow& now) { return GetParam().home.contains(now.client); }))
        << "the Sahifa's list stands at " << ::testing::PrintToString(sahifa.client);
    EXPECT_TRUE(buttonsShow(viewer.id)) << "with both lists open: " << buttonsSeen(viewer.id);

    // The first button brings the book's list back in front of the Sahifa's.
    clickButton(viewer.id, viewerplaces::FirstBook);
    EXPECT_TRUE(inFront(list.id)) << "the first button did not bring the list back";
}

INSTANTIATE_TEST_SUITE_P(NoWindowManager, BareDesktopViewer, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<BareDesktop>& info) { return std::string(info.param.name); });

} // namespace
