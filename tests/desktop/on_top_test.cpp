#include "DesktopFixture.h"

#include <QSet>

namespace {

using platform::px;
using testsupport::XWindow;

class StripOnTop : public DesktopTest {
protected:
    // The window shows over the strip: higher in the window manager's stacking, once the manager and
    // the program have restacked it after it mapped.
    void expectAboveStrip(const XWindow& w, const char* what)
    {
        ASSERT_TRUE(w) << what << " did not show";
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] { return desk.window(w.id).stackIndex > strip().stackIndex; }))
            << what << " shows under the strip";
    }

    void close(const XWindow& w)
    {
        desk.closeWindow(w.id);
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] { return !shown(w.id); }))
            << w.title.toStdString() << " did not close";
    }
};

TEST_F(StripOnTop, BoxesOfTheProgramShowAboveTheStripWhileItStaysOnTopAndItsWindowsStayOrdinary)
{
    // The strip stands centred over the middle of the screen, where the boxes open.
    START_DESKTOP(QSize(1280, 800));
    ASSERT_TRUE(startProgram()) << desk.report();
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    clickOnTop();
    ASSERT_TRUE(testsupport::XDesktop::waitUntil([&] { return strip().hasState("_NET_WM_STATE_ABOVE"); }));
    clickOptions();
    ASSERT_TRUE(waitStripHeight(px(7470)));

    // A letter in the day-offset box: the "خطأ" box.
    QSet<unsigned long> before = ids();
    clickDayOffsetBox();
    ASSERT_TRUE(waitClickLandedInStrip());
    desk.typeText(QStringLiteral("a"));
    const XWindow error = waitForNew(before);
    EXPECT_EQ(error.title.trimmed(), QStringLiteral("خطأ"));
    expectAboveStrip(error, "the error box");
    close(error);

    // The confirmation of clearing all data; closing it answers No.
    before = ids();
    clickClearAll();
    const XWindow confirm = waitForNew(before);
    EXPECT_EQ(confirm.title.trimmed(), QStringLiteral("برنامج تلفيرا"));
    expectAboveStrip(confirm, "the confirmation of clearing");
    close(confirm);
    EXPECT_EQ(desk.storedSetting(QStringLiteral("Side")), QStringLiteral("C")) << "nothing was cleared";

    // Reminders that the clock sets off: a day offset that brings a day of occasions.
    {
        const QString busy = dayOffset(true);
        ASSERT_FALSE(busy.isEmpty()) << "no day of occasions within the day offset's reach of the fixed day";
        clickDayOffsetBox();
        ASSERT_TRUE(waitClickLandedInStrip());
        // The box is never empty: the digit typed replaces the one selected.
        desk.key(QStringLiteral("Home"));
        desk.key(QStringLiteral("shift+End"));
        before = ids();
        desk.typeText(busy);
        const XWindow reminder = waitForNew(before);
        EXPECT_EQ(reminder.title.trimmed(), QStringLiteral("تلفيرا"));
        expectAboveStrip(reminder, "a reminder");
        // The other boxes of the pass come as each is closed; the quiet day then stops them.
        for (XWindow box = reminder; box; box = waitForNew(ids(), 2000))
            close(box);
        clickDayOffsetBox();
        ASSERT_TRUE(waitClickLandedInStrip());
        // The box is never empty: the digit typed replaces the one selected.
        desk.key(QStringLiteral("Home"));
        desk.key(QStringLiteral("shift+End"));
        desk.typeText(dayOffset(false));
        for (XWindow box = waitForNew(ids(), 2000); box; box = waitForNew(ids(), 2000))
            close(box);
    }

    // The day's occasions (a reminder box, or the box that says there are none).
    before = ids();
    clickToday();
    const XWindow today = waitForNew(before);
    expectAboveStrip(today, "the box of the day's occasions");
    close(today);

    // A window the strip opens stays an ordinary window, under the strip.
    before = ids();
    clickConversion();
    const XWindow conversion = waitForNew(before);
    ASSERT_TRUE(conversion) << "the conversion window did not show";
    XWindow now;
    EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
        now = desk.window(conversion.id);
        return !now.hasState("_NET_WM_STATE_ABOVE") && now.stackIndex < strip().stackIndex;
    })) << "the conversion window " << (now.hasState("_NET_WM_STATE_ABOVE") ? "stays on top" : "covers the strip");

    // Unticked, the strip and the window are ordinary windows again.
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    clickOnTop();
    EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
        return !strip().hasState("_NET_WM_STATE_ABOVE") && !desk.window(conversion.id).hasState("_NET_WM_STATE_ABOVE");
    }));
}

// On a bare server nothing keeps the strip on top but the program. Another program (a task switcher,
// a script) raises an ordinary window of it while a box of it is open, then lowers the strip: each
// time the strip goes back over the window, and the box stays over the strip.
TEST_F(StripOnTop, OnABareServerTheStripGoesBackOverWhatAnotherProgramRestackedAndABoxStaysOverIt)
{
    START_DESKTOP(QSize(1280, 800), {}, QStringLiteral("none"));
    ASSERT_TRUE(startProgram()) << desk.report();
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    clickOnTop();
    ASSERT_TRUE(testsupport::XDesktop::waitUntil([&] { return strip().hasState("_NET_WM_STATE_ABOVE"); }));

    QSet<unsigned long> before = ids();
    clickConversion();
    const XWindow conversion = waitForNew(before);
    ASSERT_TRUE(conversion) << "the conversion window did not show";
    ASSERT_TRUE(testsupport::XDesktop::waitUntil([&] { return desk.window(conversion.id).stackIndex < strip().stackIndex; }))
        << "the conversion window covers the strip";

    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    before = ids();
    clickToday();
    const XWindow today = waitForNew(before);
    expectAboveStrip(today, "the box of the day's occasions");
    if (HasFailure())
        return;

    const auto expectStackedInOrder = [&](const char* after) {
        XWindow window;
        XWindow box;
        XWindow stripNow;
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
            window = desk.window(conversion.id);
            box = desk.window(today.id);
            stripNow = strip();
            return window.stackIndex < stripNow.stackIndex && stripNow.stackIndex < box.stackIndex;
        })) << after << ", from the bottom: the conversion window " << window.stackIndex << ", the strip "
            << stripNow.stackIndex << ", the box " << box.stackIndex;
    };
    ASSERT_TRUE(desk.raiseFromOutside(conversion.id));
    expectStackedInOrder("the conversion window raised");
    // The strip itself sent under the program's other windows.
    ASSERT_TRUE(desk.lowerFromOutside(strip().id));
    expectStackedInOrder("the strip lowered");
    close(today);
}

} // namespace
