#include "DesktopFixture.h"

namespace {

using platform::px;

struct SideCase {
    const char* name;
    QSize screen;
    const char* side; // stored side; "" for a first start
    int left;         // the strip's left edge in pixels
};

// Left edges by the table of sides: centre (screen - 3240) / 2, left 800, right screen - 4440 twips.
const SideCase kSideCases[] = {
    { "FirstStart1280", { 1280, 800 }, "", px((19200 - 3240) / 2) },
    { "Centre1280", { 1280, 800 }, "C", px((19200 - 3240) / 2) },
    { "Left1280", { 1280, 800 }, "L", px(800) },
    { "Right1280", { 1280, 800 }, "R", px(19200 - 4440) },
    { "FirstStart1024", { 1024, 600 }, "", px((15360 - 3240) / 2) },
    { "Right1024", { 1024, 600 }, "R", px(15360 - 4440) },
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class StripSide : public DesktopTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(StripSide, KeepsItsSideThroughEveryFoldUnfoldAndLayoutChange)
{
    const SideCase& c = GetParam();
    START_DESKTOP(c.screen);
    if (*c.side)
        desk.presetSettings({ { QStringLiteral("Side"), QString::fromLatin1(c.side) } });
    ASSERT_TRUE(startProgram()) << desk.report();

    // A change of height and the move that keeps the side are requests of their own: the place is
    // waited for, not read as the height comes.
    const auto expectPlace = [&](const char* after) {
        testsupport::XWindow s;
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] { return (s = strip()).client.topLeft() == QPoint(c.left, 0); }))
            << after << ": the strip stands at " << ::testing::PrintToString(s.client.topLeft());
        testsupport::XSizeHints hints;
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
            hints = desk.sizeHints(s.id);
            return !(hints.userPosition || hints.programPosition) || hints.position == QPoint(c.left, 0);
        })) << after << ": the strip asks for " << ::testing::PrintToString(hints.position);
    };
    expectPlace("start");

    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    expectPlace("the first unfold");
    clickOptions();
    ASSERT_TRUE(waitStripHeight(px(7470)));
    expectPlace("opening the options");
    clickOption(stripplaces::TimesAboveWithDetails); // two lines folded
    ASSERT_TRUE(desk.waitWhileRunning([&] { return desk.storedSetting(QStringLiteral("Form")) == QLatin1String("500"); }))
        << "the layout change was not stored; " << desk.report();
    expectPlace("a layout change");
    clickFold();
    ASSERT_TRUE(waitStripHeight(px(500)));
    expectPlace("folding");
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    expectPlace("the second unfold");
    clickOnTop();
    ASSERT_TRUE(testsupport::XDesktop::waitUntil([&] { return strip().hasState("_NET_WM_STATE_ABOVE"); }))
        << "the strip did not go on top";
    expectPlace("ticking always on top");
    clickFold();
    ASSERT_TRUE(waitStripHeight(px(500)));
    expectPlace("folding on top");
}

INSTANTIATE_TEST_SUITE_P(Screens, StripSide, ::testing::ValuesIn(kSideCases),
                         [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

using testsupport::XDesktop;
using testsupport::XWindow;

// A panel along the top edge that comes, changes its height and goes while the program runs: the strip
// stands at the top of the free area each time, folded (shorter than a title bar, which some managers
// keep away from the top edge) or unfolded, at its own left edge. Without a window manager there is no
// free area to follow.
using StripUnderAChangingPanel = ScaledDesktopTest;

TEST_P(StripUnderAChangingPanel, FollowsTheTopOfTheFreeArea)
{
    scaleTheProgram();
    START_DESKTOP(QSize(1024, 600), {}, manager());
    ASSERT_TRUE(startProgram()) << desk.report();
    const int left = strip().client.left();
    const int folded = strip().client.height();
    const int unfolded = scaled(2625);

    enum class Fold { Keep, Unfold, Fold };
    struct Step {
        const char* what;
        int panel; // the panel's height after the step, 0 for none
        Fold fold;
    };
    const Step steps[] = {
        { "a panel comes", 30, Fold::Keep },
        { "it grows", 50, Fold::Keep },
        { "it shrinks to a few rows", 8, Fold::Keep },
        { "it goes", 0, Fold::Keep },
        { "it comes back", 20, Fold::Keep },
        { "the strip unfolds", 20, Fold::Unfold },
        { "it goes under the unfolded strip", 0, Fold::Keep },
        { "it comes over the unfolded strip", 30, Fold::Keep },
        { "the strip folds", 30, Fold::Fold },
        { "it goes again", 0, Fold::Keep },
    };
    bool open = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.fold == Fold::Keep) {
            ASSERT_TRUE(desk.setTopPanel(step.panel)) << "the free area does not begin at " << step.panel;
        } else {
            open = step.fold == Fold::Unfold;
            clickScaled(stripplaces::Unfold);
        }
        // On a scaled desktop the strip's place is rounded to the program's pixels.
        const int slack = quarters() == 4 ? 0 : 1;
        XWindow s;
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            s = strip();
            return s.client.left() == left && qAbs(s.client.top() - step.panel) <= slack
                && (open ? qAbs(s.client.height() - unfolded) <= slack : s.client.height() == folded);
        })) << "the strip stands at " << ::testing::PrintToString(s.client) << " under a panel of " << step.panel
            << " rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, StripUnderAChangingPanel,
                         ::testing::Values(ScaledDesktop { "openbox", 4 }, ScaledDesktop { "xfwm4", 4 },
                                           ScaledDesktop { "xfwm4", 5 }, ScaledDesktop { "icewm", 4 },
                                           ScaledDesktop { "fluxbox", 4 }, ScaledDesktop { "metacity", 4 }),
                         scaledDesktopName);

} // namespace
