#include "DesktopFixture.h"
#include "Desktops.h"
#include "ViewerPlaces.h"

#include <QSet>
#include <X11/Xlib.h>

namespace {

using platform::px;
using testsupport::XMonitor;
using testsupport::XWindow;


using desktops::Desktop;
using desktops::kPrimaryRight;

const Desktop kDesktops[] = {
    { "Small1024x600", { 1024, 600 }, {}, { 0, 0, 1024, 600 }, 4 },
    { "PrimaryRightOfAnother", { 2560, 1440 }, kPrimaryRight, { 1280, 0, 1280, 1440 }, 4 },
    // Qt keeps each screen's corner where it is and scales the rest: a monitor that does not begin at
    // the desktop's origin shows whether the program reckons the window manager's answers so.
    { "PrimaryRightOfAnotherAtScale2", { 2560, 1440 }, kPrimaryRight, { 1280, 0, 1280, 1440 }, 8 },
    { "PrimaryLeftOfAnother",
      { 2560, 1440 },
      { { QStringLiteral("L"), { 0, 0, 1280, 1440 }, true }, { QStringLiteral("R"), { 1280, 0, 1280, 1440 }, false } },
      { 0, 0, 1280, 1440 },
      4 },
};


// The sizes a window takes on the server from now on, read from its configure events: a size taken for
// a moment only is seen too.
class SizesTaken {
public:
    SizesTaken(const QString& display, unsigned long window)
        : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
    {
        if (m_display) {
            XSelectInput(m_display, Window(window), StructureNotifyMask);
            XSync(m_display, False);
        }
    }
    ~SizesTaken()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    SizesTaken(const SizesTaken&) = delete;
    SizesTaken& operator=(const SizesTaken&) = delete;

    // The heights taken since the last call, in order; -1 when no connection was had.
    std::vector<int> heights()
    {
        if (!m_display)
            return { -1 };
        XSync(m_display, False);
        std::vector<int> out;
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == ConfigureNotify)
                out.push_back(e.xconfigure.height);
        }
        return out;
    }

private:
    Display* m_display;
};

class WindowPlacement : public DesktopTest, public ::testing::WithParamInterface<Desktop> {
protected:
    qreal scale() const { return GetParam().quarters / 4.0; }
    // A length in twips, in the screen's pixels at the desktop's scale.
    int scaled(int tw) const { return px(tw) * GetParam().quarters / 4; }
    void click(const stripplaces::Place& control)
    {
        clickAt(strip(), QPoint(scaled(control.centre().x()), scaled(control.centre().y())));
    }
    // The strip, standing at `at` under no panel, follows a panel that comes along the top edge and
    // goes again, twice, at its own height: never tall for a moment, as it would be moved where the
    // window manager kept it from its place.
    void expectHeightKeptAsAPanelComesAndGoes(const XWindow& s, QPoint at)
    {
        const int folded = s.client.height();
        SizesTaken sizes(desk.display(), s.id);
        QStringList tallMoves;
        for (int panel : { 40, 0, 40, 0 }) {
            SCOPED_TRACE(panel);
            ASSERT_TRUE(desk.setTopPanel(panel)) << "the window manager made no room for the panel";
            XWindow now;
            EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
                now = strip();
                return now.client.topLeft() == at + QPoint(0, panel);
            })) << "the strip stands at " << ::testing::PrintToString(now.client);
            // Answers that come late come within a moment.
            QThread::msleep(500);
            const std::vector<int> taken = sizes.heights();
            if (!std::all_of(taken.begin(), taken.end(), [&](int h) { return h == folded; }))
                tallMoves << QStringLiteral("panel %1: %2").arg(panel).arg(QString::fromStdString(::testing::PrintToString(taken)));
        }
        EXPECT_TRUE(tallMoves.isEmpty()) << "the strip did not keep its height of " << folded << " as it moved: "
                                         << tallMoves.join(QStringLiteral("; ")).toStdString();
    }
    // On a scaled desktop the strip's size is rounded to the program's pixels.
    bool waitHeight(int tw)
    {
        return desk.waitWhileRunning([&] { return qAbs(strip().client.height() - scaled(tw)) <= (scale() == 1 ? 0 : 1); });
    }
};

TEST_P(WindowPlacement, TheStripAndEveryWindowStandOnTheHomeMonitorWhole)
{
    const Desktop& d = GetParam();
    desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale()));
    START_DESKTOP(d.screen, d.monitors);
    ASSERT_TRUE(startProgram()) << desk.report();

    // A first start centres the strip at the top of its monitor.
    XWindow s = strip();
    const QPoint centred(d.home.x() + scaled((qRound(d.home.width() / scale()) * 15 - 3240) / 2), d.home.y());
    EXPECT_TRUE(standsAs(s, [&](const XWindow& now) { return now.client.topLeft() == centred; }))
        << "the strip stands at " << ::testing::PrintToString(s.client.topLeft());

    // A panel that comes along the top edge and goes again moves the strip down and back up; it keeps
    // its height as it moves (a strip that misreads the manager's answers, a monitor off the
    // desktop's origin read as if at it, turns tall for a moment at every move).
    expectHeightKeptAsAPanelComesAndGoes(s, centred);

    // A frame of an odd number of the screen's pixels stands a pixel apart on a scaled desktop.
    const int slack = scale() == 1 ? 0 : 1;
    for (const stripplaces::Launcher& l : stripplaces::Launchers) {
        SCOPED_TRACE(l.name);
        click(stripplaces::Unfold);
        ASSERT_TRUE(waitHeight(2625));
        const QSet<unsigned long> before = ids();
        click(l.place);
        const QList<XWindow> opened = newWindows(before, l.windows);
        ASSERT_EQ(opened.size(), l.windows) << "the windows that opened";
        for (XWindow w : opened) {
            SCOPED_TRACE(w.title.trimmed().toStdString());
            // The book lists stand at the left edge of the monitor, below the maximised viewer's top.
            const bool atLeftEdge = QLatin1String(l.name) == QLatin1String("Books") && !w.hasState("_NET_WM_STATE_MAXIMIZED_VERT");
            EXPECT_TRUE(standsAs(w, [&](const XWindow& now) {
                return d.home.contains(now.frame) && (!atLeftEdge || qAbs(now.frame.left() - d.home.left()) <= slack);
            })) << "frame " << ::testing::PrintToString(w.frame);
        }
        QList<XWindow> toClose = opened;
        if (QLatin1String(l.name) == QLatin1String("Books")) {
            // The Sahifa's list opens from the viewer's second button, at the same left edge.
            for (const XWindow& viewer : opened) {
                if (!viewer.hasState("_NET_WM_STATE_MAXIMIZED_VERT"))
                    continue;
                const QSet<unsigned long> beforeSahifa = ids();
                clickAt(viewer, viewerplaces::button(viewer.client, scale(), viewerplaces::Sahifa).center() - viewer.client.topLeft());
                const QList<XWindow> sahifa = newWindows(beforeSahifa, 1);
                ASSERT_EQ(sahifa.size(), 1) << "the Sahifa's list";
                XWindow list = sahifa.first();
                EXPECT_TRUE(standsAs(list, [&](const XWindow& now) {
                    return d.home.contains(now.frame) && qAbs(now.frame.left() - d.home.left()) <= slack;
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
        click(stripplaces::Unfold);
        ASSERT_TRUE(waitHeight(2625));
        click(stripplaces::Options);
        ASSERT_TRUE(waitHeight(7470));
        click(stripplaces::DayOffset);
        ASSERT_TRUE(waitClickLandedInStrip());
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

// Under a window manager that frames a new window at the screen's origin and tells it its place
// only after it has shown (talvira_late_frame_manager), as a busy one can: a report of the window's
// place read late by the program tells where the frame stood meanwhile, on the monitor at the
// origin, not the home one.
class LatePlaceReports : public WindowPlacement {};

TEST_P(LatePlaceReports, EveryWindowOfTheStripStaysOnTheHomeMonitorWhole)
{
    const Desktop& d = GetParam();
    desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale()));
    START_DESKTOP(d.screen, d.monitors, testsupport::binDir() + QStringLiteral("/talvira_late_frame_manager"));
    ASSERT_TRUE(startProgram()) << desk.report();
    for (const stripplaces::Launcher& l : stripplaces::Launchers) {
        // The books' viewer opens maximised, which this manager does not do.
        if (l.windows != 1)
            continue;
        SCOPED_TRACE(l.name);
        click(stripplaces::Unfold);
        ASSERT_TRUE(waitHeight(2625));
        const QSet<unsigned long> before = ids();
        click(l.place);
        const QList<XWindow> opened = newWindows(before, 1);
        ASSERT_EQ(opened.size(), 1) << "the window that opened";
        XWindow w = opened.first();
        const auto onHome = [&](const XWindow& now) { return d.home.contains(now.frame); };
        EXPECT_TRUE(standsAs(w, onHome)) << "frame " << ::testing::PrintToString(w.frame);
        // The program fits it again once it has shown in its frame: it stays there all the same.
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 1000 && onHome(w)) {
            QThread::msleep(50);
            w = desk.window(w.id);
        }
        EXPECT_TRUE(onHome(w)) << "frame " << ::testing::PrintToString(w.frame) << " after "
                               << watched.elapsed() << " ms";
        closeAll(opened);
    }
}

// The same manager tells a strip that moves its old place first and moves it a moment later, as a
// busy one still at an earlier request does: the strip does not take that for being kept off.
TEST_P(LatePlaceReports, TheStripKeepsItsHeightAsAPanelComesAndGoes)
{
    const Desktop& d = GetParam();
    desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale()));
    START_DESKTOP(d.screen, d.monitors, testsupport::binDir() + QStringLiteral("/talvira_late_frame_manager"));
    ASSERT_TRUE(startProgram()) << desk.report();
    const XWindow s = strip();
    expectHeightKeptAsAPanelComesAndGoes(s, s.client.topLeft());
}

INSTANTIATE_TEST_SUITE_P(LateManager, LatePlaceReports, ::testing::Values(kDesktops[1], kDesktops[2]),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
