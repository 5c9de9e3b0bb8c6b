#include "DesktopFixture.h"

#include <QElapsedTimer>
#include <QSet>

namespace {

using platform::px;
using testsupport::XMonitor;
using testsupport::XWindow;

// A launcher of the strip, by its place in twips.
struct Launcher {
    const char* name;
    int left, top, width, height;
};
const Launcher kLaunchers[] = {
    { "Quran", 2520, 1000, 700, 550 },      { "MonthlyTables", 840, 1320, 735, 300 },
    { "Mansions", 1860, 1620, 1350, 300 },  { "Biographies", 40, 1960, 1755, 300 },
    { "Conversion", 1860, 1960, 1350, 300 }, { "Books", 40, 2280, 1755, 300 },
    { "Weights", 1860, 2280, 1350, 300 },   { "About", 1570, 1005, 915, 495 },
};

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

class WindowPlacement : public DesktopTest, public ::testing::WithParamInterface<Desktop> {
protected:
    // The windows that came since `before`, once no more come and their places have stood still for
    // a while (a window may be moved again once its frame is known).
    QList<XWindow> newWindows(const QSet<unsigned long>& before, int ms = 10000)
    {
        QList<XWindow> found;
        QString last;
        QElapsedTimer still;
        testsupport::XDesktop::waitUntil([&] {
            found.clear();
            QString now;
            for (const XWindow& w : desk.windows()) {
                if (!before.contains(w.id)) {
                    found.append(w);
                    now += QStringLiteral("%1:%2,%3,%4,%5;").arg(w.id).arg(w.frame.x()).arg(w.frame.y())
                               .arg(w.frame.width()).arg(w.frame.height());
                }
            }
            if (found.isEmpty() || now != last)
                still.start();
            last = now;
            return !found.isEmpty() && still.elapsed() >= 800;
        }, ms);
        return found;
    }

    void closeAll(const QList<XWindow>& windows)
    {
        for (const XWindow& w : windows)
            desk.closeWindow(w.id);
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
            for (const XWindow& w : windows) {
                if (shown(w.id))
                    return false;
            }
            return true;
        }, 5000)) << "a window did not close";
    }
};

TEST_P(WindowPlacement, TheStripAndEveryWindowStandOnTheHomeMonitorWhole)
{
    const Desktop& d = GetParam();
    START_DESKTOP(d.screen, d.monitors);
    ASSERT_TRUE(startProgram()) << desk.report();

    // A first start centres the strip at the top of its monitor.
    const XWindow s = strip();
    EXPECT_EQ(s.client.topLeft(), QPoint(d.home.x() + px((d.home.width() * 15 - 3240) / 2), d.home.y()));

    for (const Launcher& l : kLaunchers) {
        SCOPED_TRACE(l.name);
        clickUnfold();
        ASSERT_TRUE(waitStripHeight(px(2625)));
        const QSet<unsigned long> before = ids();
        clickStripTw(l.left + l.width / 2, l.top + l.height / 2);
        const QList<XWindow> opened = newWindows(before);
        ASSERT_FALSE(opened.isEmpty()) << "no window opened";
        for (const XWindow& w : opened) {
            SCOPED_TRACE(w.title.trimmed().toStdString());
            EXPECT_TRUE(d.home.contains(w.frame))
                << "frame " << w.frame.x() << "," << w.frame.y() << " " << w.frame.width() << "x" << w.frame.height();
            // The book lists stand at the left edge of the monitor, below the maximised viewer's top.
            if (QLatin1String(l.name) == QLatin1String("Books") && !w.hasState("_NET_WM_STATE_MAXIMIZED_VERT")) {
                EXPECT_EQ(w.frame.left(), d.home.left());
            }
        }
        QList<XWindow> toClose = opened;
        if (QLatin1String(l.name) == QLatin1String("Books")) {
            EXPECT_EQ(opened.size(), 2) << "the viewer and the book's list";
            // The Sahifa's list opens from the viewer's second button, at the same left edge.
            for (const XWindow& viewer : opened) {
                if (!viewer.hasState("_NET_WM_STATE_MAXIMIZED_VERT"))
                    continue;
                const QSet<unsigned long> beforeSahifa = ids();
                desk.clickIn(viewer, QPoint(viewer.client.width() - px(400) / 2, px(2160 + 1935 / 2)));
                const QList<XWindow> sahifa = newWindows(beforeSahifa);
                ASSERT_EQ(sahifa.size(), 1) << "the Sahifa's list";
                EXPECT_TRUE(d.home.contains(sahifa.first().frame)) << ::testing::PrintToString(sahifa.first().frame);
                EXPECT_EQ(sahifa.first().frame.left(), d.home.left());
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
            const QList<XWindow> boxes = newWindows(before, shownBoxes == 0 ? 10000 : 2000);
            if (boxes.isEmpty()) {
                EXPECT_GT(shownBoxes, 0) << "no reminder came";
                break;
            }
            for (const XWindow& box : boxes)
                EXPECT_TRUE(d.home.contains(box.frame)) << ::testing::PrintToString(box.frame);
            closeAll(boxes);
            before = ids();
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPlacement, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
