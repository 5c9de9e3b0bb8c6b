// The strip unfolded to its options on a small screen (1024x600), unscaled and scaled by 1.25, under
// each window manager of the table and with none: it stands inside the free area, and the city chooser
// at the foot of the options, scrolled to where the pane is too short for it, picks a city and applies
// it with "تطبيق التغيير".
#include "DesktopFixture.h"

#include "occasions/CountryList.h"

namespace {

using testsupport::XDesktop;
using testsupport::XWindow;

using OptionsOnASmallScreen = ScaledDesktopTest;

TEST_P(OptionsOnASmallScreen, StandInsideTheFreeAreaAndTheCityChooserApplies)
{
    scaleTheProgram();
    START_DESKTOP(QSize(1024, 600), {}, manager());
    ASSERT_TRUE(startProgram()) << desk.report();
    const QRect free = freeArea();
    const int designed = scaled(7470);

    clickScaled(stripplaces::Unfold);
    ASSERT_TRUE(desk.waitWhileRunning([&] { return strip().client.height() >= scaled(2625) - 1; }));
    clickScaled(stripplaces::Options);
    // As tall as it was drawn, or as the free area leaves it.
    XWindow s;
    EXPECT_TRUE(XDesktop::waitUntil([&] {
        s = strip();
        return s.client.height() >= qMin(designed, free.bottom() + 1 - s.client.top()) - 1 && free.contains(s.client);
    })) << "the strip stands at " << ::testing::PrintToString(s.client) << " in the free area "
        << ::testing::PrintToString(free);

    // Scrolled to its foot (nothing moves where the options fit), the pane's last rows stand at the
    // strip's bottom edge as they were drawn above the bottom of the options height.
    const QPoint pane(s.client.left() + scaled(1600), s.client.top() + scaled(5450));
    for (int notch = 0; notch < 12; ++notch)
        ASSERT_TRUE(desk.click(pane, 5));
    const auto fromFoot = [&](const stripplaces::Place& control) {
        return QPoint(scaled(control.centre().x()), s.client.height() - (designed - scaled(control.centre().y())));
    };
    const stripplaces::Place chooser { 20, 7080, 3175, 315 };
    const stripplaces::Place apply { 40, 6720, 1695, 315 };
    for (const stripplaces::Place& control : { chooser, apply }) {
        const QPoint at = s.client.topLeft() + fromFoot(control);
        EXPECT_TRUE(free.contains(at)) << ::testing::PrintToString(at) << " outside the free area";
    }

    // The chooser's list opens with no city picked, and a key picks one near its top; the keys go to
    // the list, which the program gives them to once the click has opened it. Nothing is stored before
    // the city is applied.
    clickAt(s, fromFoot(chooser));
    ASSERT_TRUE(waitClickLandedInStrip());
    desk.key(QStringLiteral("Down"));
    desk.key(QStringLiteral("Return"));
    clickAt(strip(), fromFoot(apply));
    const QStringList nearTheTop = occasions::CountryList().mid(0, 2);
    EXPECT_TRUE(desk.waitWhileRunning([&] { return nearTheTop.contains(desk.storedSetting(QStringLiteral("MyCountry"))); }))
        << "the city stored is \"" << desk.storedSetting(QStringLiteral("MyCountry")).toStdString() << "\"";

    // A panel that comes along the top edge takes rows from the options, which still stand inside
    // what is left of the free area. (Without a window manager nothing makes room for a panel.)
    const int top = desk.hasWindowManager() ? 30 : 0;
    if (top) {
        ASSERT_TRUE(desk.setTopPanel(top));
        const QRect under = freeArea();
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            s = strip();
            return qAbs(s.client.top() - top) <= 1 && under.contains(s.client)
                && s.client.height() >= qMin(designed, under.bottom() + 1 - s.client.top()) - 1;
        })) << "under the panel the strip stands at " << ::testing::PrintToString(s.client) << " in the free area "
            << ::testing::PrintToString(under);
    }

    // Folded, the strip is as narrow as it was drawn again, and stays folded when the panel goes.
    const int wide = s.client.width();
    clickScaled(stripplaces::Fold);
    const auto foldedAt = [&](int y) {
        return desk.waitWhileRunning([&] {
            s = strip();
            return s.client.height() < scaled(500) && qAbs(s.client.width() - scaled(3240)) <= 1
                && qAbs(s.client.top() - y) <= 1;
        });
    };
    EXPECT_TRUE(foldedAt(top)) << "the folded strip stands at " << ::testing::PrintToString(s.client) << ", " << wide
                               << " wide with its options";
    if (top) {
        ASSERT_TRUE(desk.setTopPanel(0));
        EXPECT_TRUE(foldedAt(0)) << "once the panel went the strip stands at " << ::testing::PrintToString(s.client);
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, OptionsOnASmallScreen,
                         ::testing::Values(ScaledDesktop { "openbox", 4 }, ScaledDesktop { "openbox", 5 },
                                           ScaledDesktop { "xfwm4", 4 }, ScaledDesktop { "xfwm4", 5 },
                                           ScaledDesktop { "icewm", 4 }, ScaledDesktop { "icewm", 5 },
                                           ScaledDesktop { "fluxbox", 4 }, ScaledDesktop { "fluxbox", 5 },
                                           ScaledDesktop { "metacity", 4 }, ScaledDesktop { "metacity", 5 },
                                           ScaledDesktop { "none", 4 }, ScaledDesktop { "none", 5 }),
                         scaledDesktopName);

} // namespace
