#include "DesktopFixture.h"
#include "ViewerPlaces.h"

#include <QSet>

namespace {

using platform::px;
using testsupport::XMonitor;
using testsupport::XWindow;


struct Desktop {
    const char* name;
    QSize screen;
    QList<XMonitor> monitors;
    QRect home; // the monitor the strip and the windows belong on
};

const Desktop kDesktops[] = {
    { "Small1024x600", { 1024, 600 }, {}, { 0, 0, 1024, 600 } },
    { "PrimaryRightOfAnother",
      { 2560, 1440 },
      { { QStringLiteral("L"), { 0, 0, 1280, 1440 }, false }, { QStringLiteral("R"), { 1280, 0, 1280, 1440 }, true } },
      { 1280, 0, 1280, 1440 } },
    { "PrimaryLeftOfAnother",
      { 2560, 1440 },
      { { QStringLiteral("L"), { 0, 0, 1280, 1440 }, true }, { QStringLiteral("R"), { 1280, 0, 1280, 1440 }, false } },
      { 0, 0, 1280, 1440 } },
};

void PrintTo(const Desktop& d, std::ostream* os) { *os << d.name; }

class WindowPlacement : public DesktopTest, public ::testing::WithParamInterface<Desktop> {};

TEST_P(WindowPlacement, TheStripAndEveryWindowStandOnTheHomeMonitorWhole)
{
    const Desktop& d = GetParam();
    START_DESKTOP(d.screen, d.monitors);
    ASSERT_TRUE(startProgram()) << desk.report();

    // A first start centres the strip at the top of its monitor.
    const XWindow s = strip();
    EXPECT_EQ(s.client.topLeft(), QPoint(d.home.x() + px((d.home.width() * 15 - 3240) / 2), d.home.y()));

    for (const stripplaces::Launcher& l : stripplaces::Launchers) {
        SCOPED_TRACE(l.name);
        clickUnfold();
        ASSERT_TRUE(waitStripHeight(px(2625)));
        const QSet<unsigned long> before = ids();
        clickStrip(l.place);
        const QList<XWindow> opened = newWindows(before, l.windows);
        ASSERT_EQ(opened.size(), l.windows) << "the windows that opened";
        for (XWindow w : opened) {
            SCOPED_TRACE(w.title.trimmed().toStdString());
            // The book lists stand at the left edge of the monitor, below the maximised viewer's top.
            const bool atLeftEdge = QLatin1String(l.name) == QLatin1String("Books") && !w.hasState("_NET_WM_STATE_MAXIMIZED_VERT");
            EXPECT_TRUE(standsAs(w, [&](const XWindow& now) {
                return d.home.contains(now.frame) && (!atLeftEdge || now.frame.left() == d.home.left());
            })) << "frame " << ::testing::PrintToString(w.frame);
        }
        QList<XWindow> toClose = opened;
        if (QLatin1String(l.name) == QLatin1String("Books")) {
            // The Sahifa's list opens from the viewer's second button, at the same left edge.
            for (const XWindow& viewer : opened) {
                if (!viewer.hasState("_NET_WM_STATE_MAXIMIZED_VERT"))
                    continue;
                const QSet<unsigned long> beforeSahifa = ids();
                clickAt(viewer, viewerplaces::button(viewer.client, 1, viewerplaces::Sahifa).center() - viewer.client.topLeft());
                const QList<XWindow> sahifa = newWindows(beforeSahifa, 1);
                ASSERT_EQ(sahifa.size(), 1) << "the Sahifa's list";
                XWindow list = sahifa.first();
                EXPECT_TRUE(standsAs(list, [&](const XWindow& now) {
                    return d.home.contains(now.frame) && now.frame.left() == d.home.left();
                })) << ::testing::PrintToString(list.frame);
                toClose += sahifa;
            }
        }
        closeAll(toClose);
    }

    // A reminder, which belongs to no window, opens on the home monitor wherever the pointer stands:
    // a day offset that brings a day of occasions sets off the reminders at the clock's next tick.
    const QString busy = dayOffset(true);
    ASSERT_FALSE(busy.isEmpty()) << "no day of occasions within the day offset's reach of the fixed day";
    for (const XMonitor& other : d.monitors) {
        if (other.geometry == d.home)
            continue;
        clickUnfold();
        ASSERT_TRUE(waitStripHeight(px(2625)));
        clickOptions();
        ASSERT_TRUE(waitStripHeight(px(7470)));
        clickDayOffsetBox();
        ASSERT_TRUE(waitStripFocus());
        // The box is never empty: the digit typed replaces the one selected.
        desk.key(QStringLiteral("Home"));
        desk.key(QStringLiteral("shift+End"));
        desk.movePointer(other.geometry.center());
        QSet<unsigned long> before = ids();
        desk.typeText(busy);
        for (int shownBoxes = 0;; ++shownBoxes) {
            // The boxes of one pass come one after the other as each is closed.
            const QList<XWindow> boxes = newWindows(before, 1, shownBoxes == 0 ? testsupport::kWaitMs : 2000);
            if (boxes.isEmpty()) {
                EXPECT_GT(shownBoxes, 0) << "no reminder came";
                break;
            }
            for (XWindow box : boxes)
                EXPECT_TRUE(standsAs(box, [&](const XWindow& now) { return d.home.contains(now.frame); }))
                    << ::testing::PrintToString(box.frame);
            closeAll(boxes);
            before = ids();
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPlacement, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
