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

// Where nothing keeps the strip on top but the program: on a server that never had a window manager,
// on one whose manager was killed while the program ran (crashed, or ended so by the user), which
// leaves its announcement behind on the root window, and on one where such an announcement names a
// window that has since become another program's.
struct WithoutManager {
    const char* name;
    const char* manager; // the one that runs until it is killed; "none": there never was one
    bool staleAnnouncement = false;
};
void PrintTo(const WithoutManager& m, std::ostream* out) { *out << m.name; }

class StripOnTopWithoutManager : public StripOnTop, public ::testing::WithParamInterface<WithoutManager> {};

// Another program (a task switcher, a script) restacks the program's windows while a box of it is
// open: it raises an ordinary window over every other, lowers the strip under them, raises the strip
// over the box, and brings the lowest window that another covers over every other by circulating
// the windows. Each time the strip goes back over the window, and the box over the strip.
TEST_P(StripOnTopWithoutManager, TheStripGoesBackOverAWindowAndUnderABoxWhateverAnotherProgramRestacks)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam().manager));
    if (GetParam().staleAnnouncement)
        desk.leaveStaleAnnouncement();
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

    // Each wait that fails takes the whole budget: once one has, each later one looks once.
    const auto expectStackedInOrder = [&](const char* after) {
        XWindow window;
        XWindow box;
        XWindow stripNow;
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
            window = desk.window(conversion.id);
            box = desk.window(today.id);
            stripNow = strip();
            return window.stackIndex < stripNow.stackIndex && stripNow.stackIndex < box.stackIndex;
        }, HasFailure() ? 0 : testsupport::kWaitMs))
            << after << ", from the bottom: the conversion window " << window.stackIndex << ", the strip "
            << stripNow.stackIndex << ", the box " << box.stackIndex;
    };
    // A killed manager leaves the windows it held on the root window, stacked as the server put them
    // back; the program restacks them itself from then on.
    if (desk.hasWindowManager()) {
        ASSERT_TRUE(desk.killWindowManager()) << desk.report();
        expectStackedInOrder("the window manager killed");
    }

    const struct {
        const char* what;
        std::function<bool()> restack;
    } restacks[] = {
        { "the conversion window raised", [&] { return desk.raiseFromOutside(conversion.id); } },
        { "the strip lowered", [&] { return desk.lowerFromOutside(strip().id); } },
        { "the strip raised", [&] { return desk.raiseFromOutside(strip().id); } },
        { "the conversion window circulated up",
          [&] {
              // The lowest window, and covered, it is the one the circulation raises.
              if (!desk.lowerFromOutside(conversion.id))
                  return false;
              desk.otherProgramWindow(desk.window(conversion.id).client, QStringLiteral("over the conversion window"));
              return desk.circulateUpFromOutside();
          } },
    };
    for (const auto& r : restacks) {
        ASSERT_TRUE(r.restack()) << r.what;
        expectStackedInOrder(r.what);
    }
    close(today);
}

INSTANTIATE_TEST_SUITE_P(NoWindowManager, StripOnTopWithoutManager,
                         ::testing::Values(WithoutManager { "NeverHadOne", "none" },
                                           WithoutManager { "OpenboxKilled", "openbox" },
                                           WithoutManager { "AnnouncementOfAnotherProgram", "none", true }),
                         [](const ::testing::TestParamInfo<WithoutManager>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
