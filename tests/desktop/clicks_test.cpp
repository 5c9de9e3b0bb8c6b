// The tests click a window where the screen shows it, as a user does: a click at a point where
// something else still stands over the window (a closed window's frame that the window manager has
// not yet taken away) waits until the window shows there, and then reaches it.
#include "DesktopFixture.h"

#include <QTimer>

namespace {

using platform::px;

using DesktopClicks = DesktopTest;

TEST_F(DesktopClicks, AClickWaitsUntilTheWindowShowsAtItsPoint)
{
    START_DESKTOP(QSize(1280, 800));
    ASSERT_TRUE(startProgram()) << desk.report();
    const QPoint unfold = strip().client.topLeft() + QPoint(px(stripplaces::Unfold.centre().x()), px(stripplaces::Unfold.centre().y()));
    const unsigned long cover = desk.cover(QRect(unfold - QPoint(8, 8), QSize(16, 16)));
    // Goes while the click waits.
    QTimer::singleShot(300, [&] { desk.removeCover(cover); });
    clickUnfold();
    EXPECT_TRUE(waitStripHeight(px(2625))) << "the click went to the window that stood over the strip";
}

} // namespace
