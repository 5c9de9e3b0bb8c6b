// A small screen (1024x600) on a desktop scaled by 1.25: every window the strip opens stands with its
// whole frame, title bar included, inside the free area, under each window manager of the table.
#include "DesktopFixture.h"

namespace {

using testsupport::XDesktop;
using testsupport::XWindow;

// The desktop's scale, as QT_SCALE_FACTOR gives it, in quarters.
constexpr int kScaleQuarters = 5;

class SmallScaledScreen : public DesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    // A point of the strip in twips, in the screen's pixels at the desktop's scale.
    static QPoint scaled(QPoint tw)
    {
        return QPoint(platform::px(tw.x()) * kScaleQuarters / 4, platform::px(tw.y()) * kScaleQuarters / 4);
    }
    void clickScaled(const stripplaces::Place& control) { clickAt(strip(), scaled(control.centre())); }

    bool unfold()
    {
        const int unfolded = platform::px(2625) * kScaleQuarters / 4;
        if (strip().client.height() < unfolded - 1)
            clickScaled(stripplaces::Unfold);
        return desk.waitWhileRunning([&] { return strip().client.height() >= unfolded - 1; });
    }
};

TEST_P(SmallScaledScreen, EveryWindowStandsWithItsFrameInsideTheFreeArea)
{
    desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25"));
    START_DESKTOP(QSize(1024, 600), {}, QString::fromLatin1(GetParam()));
    ASSERT_TRUE(startProgram()) << desk.report();
    QRect free = desk.workArea();
    if (free.isEmpty())
        free = QRect(QPoint(), desk.screenSize());

    for (const stripplaces::Launcher& l : stripplaces::Launchers) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(unfold());
        const QSet<unsigned long> before = ids();
        clickScaled(l.place);
        QList<XWindow> opened = newWindows(before, l.windows);
        ASSERT_EQ(opened.size(), l.windows) << "the windows that opened";
        // The Sahifa's list opens from the viewer's second button.
        if (QLatin1String(l.name) == QLatin1String("Books")) {
            for (const XWindow& viewer : QList<XWindow>(opened)) {
                if (!viewer.hasState("_NET_WM_STATE_MAXIMIZED_VERT"))
                    continue;
                const QSet<unsigned long> beforeSahifa = ids();
                clickAt(viewer, QPoint(viewer.client.width() - scaled({ 400, 0 }).x() / 2,
                                       scaled({ 0, 2160 + 1935 / 2 }).y()));
                const QList<XWindow> sahifa = newWindows(beforeSahifa, 1);
                ASSERT_EQ(sahifa.size(), 1) << "the Sahifa's list";
                opened += sahifa;
            }
        }
        for (XWindow w : opened) {
            SCOPED_TRACE(w.title.trimmed().toStdString());
            EXPECT_TRUE(standsAs(w, [&](const XWindow& now) { return free.contains(now.frame); }))
                << "frame " << ::testing::PrintToString(w.frame) << " free area " << ::testing::PrintToString(free);
        }
        closeAll(opened);
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, SmallScaledScreen, ::testing::Values("xfwm4", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
