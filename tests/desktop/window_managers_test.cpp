// The strip and the program's boxes under the common window managers: a panel along the top edge,
// always-on-top, the taskbar, the keys of the reminder box, and a scaled desktop.
#include "DesktopFixture.h"

namespace {

using platform::px;
using testsupport::XDesktop;
using testsupport::XWindow;

class WindowManagerTest : public DesktopTest {};

class UnderWindowManager : public WindowManagerTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The strip's top edge, once it stands still at `top` (false when it settles elsewhere).
    bool stripStandsAt(int top)
    {
        return XDesktop::waitUntil([&] {
            const XWindow s = strip();
            return s && s.frame.top() == top && s.client.top() == top;
        });
    }
};

// A panel reserves the top 30 rows of the screen. The strip stands right under it from the start and
// keeps that place through unfolding, folding and always-on-top, and it has no taskbar button.
TEST_P(UnderWindowManager, StripStaysUnderATopPanelThroughFoldsAndOnTop)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    ASSERT_TRUE(desk.setTopPanel(30)) << "the window manager made no room for the panel";
    ASSERT_TRUE(startProgram()) << desk.report();
    const int top = 30;
    const int folded = strip().client.height();

    struct Step {
        const char* what;
        std::function<void()> act;
        int height;
        bool above;
    };
    const Step steps[] = {
        { "at the start", [] {}, folded, false },
        { "unfolded", [&] { clickUnfold(); }, px(2625), false },
        { "on top", [&] { clickOnTop(); }, px(2625), true },
        { "folded on top", [&] { clickFold(); }, folded, true },
        { "unfolded on top", [&] { clickUnfold(); }, px(2625), true },
        { "no longer on top", [&] { clickOnTop(); }, px(2625), false },
        { "folded", [&] { clickFold(); }, folded, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(waitStripHeight(step.height));
        // The states settle together: a change of always-on-top maps the strip anew, and its states
        // come back one by one.
        XWindow s;
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            s = strip();
            return s.hasState("_NET_WM_STATE_ABOVE") == step.above && s.hasState("_NET_WM_STATE_SKIP_TASKBAR")
                && s.hasState("_NET_WM_STATE_SKIP_PAGER");
        })) << "above: " << s.hasState("_NET_WM_STATE_ABOVE") << ", out of the taskbar: " << s.hasState("_NET_WM_STATE_SKIP_TASKBAR")
            << ", out of the pager: " << s.hasState("_NET_WM_STATE_SKIP_PAGER");
        EXPECT_TRUE(stripStandsAt(top)) << "the strip stands at y=" << strip().frame.top();
    }
}

// The reminder boxes of a day of occasions have no taskbar button either, and Enter and Escape close
// them as "اغلاق" does.
TEST_P(UnderWindowManager, RemindersHaveNoTaskbarButtonAndCloseWithEnterAndEscape)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    const QString busy = dayOffset(true);
    ASSERT_FALSE(busy.isEmpty()) << "no day of occasions within the day offset's reach of the fixed day";
    desk.setProgramClock(fixedClock());
    desk.presetSettings({ { QStringLiteral("Helal"), busy } });
    ASSERT_TRUE(desk.startProgram()) << desk.report();
    // Each box comes when the one before it is closed; the first key that closes none ends the pass.
    int closed = 0;
    for (const char* key : { "Return", "Escape", "KP_Enter", "Escape" }) {
        SCOPED_TRACE(key);
        const XWindow box = desk.waitForWindow(QStringLiteral("تلفيرا"), closed ? 2000 : testsupport::kWaitMs);
        if (!box) {
            ASSERT_GT(closed, 0) << "no reminder box came";
            break;
        }
        XWindow open;
        ASSERT_TRUE(XDesktop::waitUntil([&] {
            open = desk.window(box.id);
            return open.viewable && open.framed;
        }));
        // A manager writes the states it keeps as it takes the window on, possibly after the map.
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            open = desk.window(box.id);
            return open.hasState("_NET_WM_STATE_SKIP_TASKBAR") && open.hasState("_NET_WM_STATE_SKIP_PAGER");
        })) << "out of the taskbar: " << open.hasState("_NET_WM_STATE_SKIP_TASKBAR")
            << ", out of the pager: " << open.hasState("_NET_WM_STATE_SKIP_PAGER");
        // The keyboard goes to the box, as a click on its message gives it.
        desk.clickIn(open, QPoint(open.client.width() / 2, open.client.height() / 2));
        // A manager may hold the click until it has handed the box the keyboard; a key typed before
        // would go wherever the keyboard was.
        ASSERT_TRUE(desk.clickLanded(open.id)
                    && XDesktop::waitUntil([&] { return !desk.hasWindowManager() || desk.focusWindow() == open.id; }))
            << "the box did not take the click and the keyboard";
        desk.key(QString::fromLatin1(key));
        EXPECT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id); })) << "the box stayed open";
        ++closed;
    }
}

// Under each window manager, and without one.
class KeyboardUnderWindowManager : public UnderWindowManager {};

// A box of the program's that closes while it has the keyboard gives the keyboard back to the strip:
// the day's reminder at start-up, before the strip ever had it, and the day's box opened from the
// strip, which takes the keyboard by itself; Enter on the button pressed before then opens the box
// again. A box that closes while the user works in another program leaves the keyboard there.
TEST_P(KeyboardUnderWindowManager, TheStripHasTheKeyboardBackWhenItsBoxCloses)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    // One reminder: nothing opens after its box.
    const QString oneReminder = dayOffsetWithBoxes(1);
    ASSERT_FALSE(oneReminder.isEmpty()) << "no day with one reminder within the day offset's reach of the fixed day";
    desk.setProgramClock(fixedClock());
    desk.presetSettings({ { QStringLiteral("Helal"), oneReminder } });
    ASSERT_TRUE(desk.startProgram()) << desk.report();

    const QString daysBox = QStringLiteral("المناسبات الإسلامية");
    struct Case {
        const char* what;
        std::function<void()> open;
        QString title;      // in the box's title
        bool clickIn;       // the user clicks into the box first, as the box may come without the keyboard
        bool goesElsewhere; // the user moves to another program, and closes the box from a pager
    };
    const Case cases[] = {
        { "the reminder at start-up", [] {}, QStringLiteral("تلفيرا"), true, false },
        { "a click on the day's button",
          [&] {
              clickUnfold();
              EXPECT_TRUE(waitStripHeight(px(2625))) << "the strip did not unfold";
              clickToday();
          },
          daysBox, false, false },
        { "Enter", [&] { desk.key(QStringLiteral("Return")); }, daysBox, false, false },
        { "Enter, then another program", [&] { desk.key(QStringLiteral("Return")); }, daysBox, false, true },
    };
    QSet<unsigned long> before; // the program had no window before it started
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        const XWindow box = waitForNew(before, testsupport::kWaitMs, c.title);
        ASSERT_TRUE(box) << "no box opened";
        if (c.clickIn)
            desk.clickIn(box, QPoint(box.client.width() / 2, box.client.height() / 2));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == box.id; })) << "the box has not the keyboard";
        if (!c.goesElsewhere) {
            desk.key(QStringLiteral("Escape"));
            ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id); })) << "Escape left the box open";
            EXPECT_TRUE(waitStripFocus()) << "the strip has not the keyboard back";
            before = ids();
            continue;
        }
        // Out of the way of the strip and the box.
        const unsigned long other = desk.otherProgramWindow(QRect(20, 560, 240, 160), QStringLiteral("another program"));
        ASSERT_TRUE(desk.moveKeyboardTo(other));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == other; })) << "the other program has not the keyboard";
        desk.closeWindow(box.id);
        ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id); })) << "the box stayed open";
        ASSERT_TRUE(desk.caughtUp(strip().id, other)) << desk.report();
        EXPECT_EQ(desk.focusWindow(), other) << "the keyboard left the other program (the strip is " << strip().id << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, KeyboardUnderWindowManager,
                         ::testing::Values("openbox", "icewm", "fluxbox", "metacity", "xfwm4", "none"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Managers, UnderWindowManager, ::testing::Values("openbox", "icewm", "fluxbox", "metacity", "xfwm4"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// With the strip on top, the full-screen reading viewer is an ordinary window under it.
TEST_F(WindowManagerTest, ReadingViewerStaysUnderTheStripOnTop)
{
    START_DESKTOP(QSize(1280, 800));
    ASSERT_TRUE(startProgram()) << desk.report();
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    clickOnTop();
    ASSERT_TRUE(XDesktop::waitUntil([&] { return strip().hasState("_NET_WM_STATE_ABOVE"); }));
    clickStrip(stripplaces::Books);
    XWindow viewer;
    ASSERT_TRUE(XDesktop::waitUntil([&] {
        for (const XWindow& w : desk.windows()) {
            if (w.hasState("_NET_WM_STATE_MAXIMIZED_VERT") && w.viewable && w.framed)
                viewer = w;
        }
        return bool(viewer);
    })) << "the viewer did not show maximised";
    EXPECT_TRUE(XDesktop::waitUntil([&] {
        viewer = desk.window(viewer.id);
        return !viewer.hasState("_NET_WM_STATE_ABOVE") && viewer.stackIndex < strip().stackIndex;
    })) << "the viewer " << (viewer.hasState("_NET_WM_STATE_ABOVE") ? "stays on top" : "covers the strip");
}

// On a desktop scaled by 1.5 under fluxbox, the two windows with the drawn frame open smaller than the
// screen, ask for no negative base size, and the program's memory stays small.
TEST_F(WindowManagerTest, DrawnFrameWindowsOpenWithinTheScreenAtScaleOneAndAHalfUnderFluxbox)
{
    desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    START_DESKTOP(QSize(1280, 800), {}, QStringLiteral("fluxbox"));
    ASSERT_TRUE(startProgram()) << desk.report();
    struct Opener {
        const char* name;
        stripplaces::Place place;
    };
    // A click at the centre of one of the strip's controls, in the screen's pixels at that scale.
    const auto clickScaled = [&](const stripplaces::Place& control) {
        const QPoint centre = control.centre();
        clickAt(strip(), QPoint(px(centre.x()) * 3 / 2, px(centre.y()) * 3 / 2));
    };
    for (const Opener& o : { Opener { "About", stripplaces::About }, Opener { "biographies", stripplaces::Biographies } }) {
        SCOPED_TRACE(o.name);
        clickScaled(stripplaces::Unfold);
        ASSERT_TRUE(XDesktop::waitUntil([&] { return strip().client.height() >= px(2625) * 3 / 2 - 1; }));
        const QSet<unsigned long> before = ids();
        clickScaled(o.place);
        const XWindow w = waitForNew(before);
        ASSERT_TRUE(w) << "the window did not open";
        // A window grown without bound takes hundreds of megabytes a second.
        EXPECT_FALSE(XDesktop::waitUntil([&] { return desk.programResidentKb() > 400 * 1024; }, 1500))
            << desk.programResidentKb() << " KiB";
        // Fitted again once its frame is known.
        XWindow now = w;
        EXPECT_TRUE(standsAs(now, [](const XWindow& n) { return n.frame.width() <= 1280 && n.frame.height() <= 800; }))
            << "frame " << ::testing::PrintToString(now.frame);
        const testsupport::XSizeHints hints = desk.sizeHints(w.id);
        ASSERT_TRUE(hints.valid);
        EXPECT_FALSE(hints.hasBaseSize && (hints.baseSize.width() < 0 || hints.baseSize.height() < 0))
            << "base size " << hints.baseSize.width() << "x" << hints.baseSize.height();
        ASSERT_TRUE(hints.maxSize.isValid()) << "no largest size";
        EXPECT_LE(hints.maxSize.width(), 1280);
        EXPECT_LE(hints.maxSize.height(), 800);
    }
}

} // namespace
