// A small screen (1024x600) on a desktop scaled by 1.25: every window the strip opens stands with its
// whole frame, title bar included, inside the free area, under each window manager of the table.
#include "DesktopFixture.h"

#include <QElapsedTimer>

namespace {

using testsupport::XDesktop;
using testsupport::XWindow;

// The desktop's scale, as QT_SCALE_FACTOR gives it, in quarters.
constexpr int kScaleQuarters = 5;

struct Opener {
    const char* name;
    stripplaces::Place place;
};
const Opener kOpeners[] = {
    { "Quran", stripplaces::Quran },           { "MonthlyTables", stripplaces::MonthlyTables },
    { "Mansions", stripplaces::Mansions },     { "Biographies", stripplaces::Biographies },
    { "Conversion", stripplaces::Conversion }, { "Books", stripplaces::Books },
    { "Weights", stripplaces::Weights },       { "About", stripplaces::About },
    { "Month", stripplaces::Month },
};

class SmallScaledScreen : public DesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    // A point of the strip in twips, in the screen's pixels at the desktop's scale.
    QPoint scaled(QPoint tw) const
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

    // The windows that came since `before`, once no more come and their places have stood still for
    // a while (a window is fitted again once its frame is known).
    QList<XWindow> settledNewWindows(const QSet<unsigned long>& before)
    {
        QList<XWindow> found;
        QString last;
        QElapsedTimer still;
        desk.waitWhileRunning([&] {
            found.clear();
            QString now;
            for (const XWindow& w : desk.windows()) {
                if (!before.contains(w.id) && w.viewable && w.framed) {
                    found.append(w);
                    now += QStringLiteral("%1:%2,%3,%4,%5;").arg(w.id).arg(w.frame.x()).arg(w.frame.y())
                               .arg(w.frame.width()).arg(w.frame.height());
                }
            }
            if (found.isEmpty() || now != last)
                still.start();
            last = now;
            return !found.isEmpty() && still.elapsed() >= 800;
        });
        return found;
    }

    void closeAll(const QList<XWindow>& windows)
    {
        for (const XWindow& w : windows)
            desk.closeWindow(w.id);
        EXPECT_TRUE(desk.waitWhileRunning([&] {
            return std::none_of(windows.begin(), windows.end(), [&](const XWindow& w) { return shown(w.id); });
        })) << "a window did not close";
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

    for (const Opener& o : kOpeners) {
        SCOPED_TRACE(o.name);
        ASSERT_TRUE(unfold());
        const QSet<unsigned long> before = ids();
        clickScaled(o.place);
        QList<XWindow> opened = settledNewWindows(before);
        ASSERT_FALSE(opened.isEmpty()) << "no window opened";
        // The Sahifa's list opens from the viewer's second button.
        if (QLatin1String(o.name) == QLatin1String("Books")) {
            for (const XWindow& viewer : QList<XWindow>(opened)) {
                if (!viewer.hasState("_NET_WM_STATE_MAXIMIZED_VERT"))
                    continue;
                const QSet<unsigned long> beforeSahifa = ids();
                clickAt(viewer, QPoint(viewer.client.width() - scaled({ 400, 0 }).x() / 2,
                                       scaled({ 0, 2160 + 1935 / 2 }).y()));
                opened += settledNewWindows(beforeSahifa);
            }
        }
        for (const XWindow& w : opened) {
            SCOPED_TRACE(w.title.trimmed().toStdString());
            EXPECT_TRUE(free.contains(w.frame)) << "frame " << ::testing::PrintToString(w.frame) << " free area "
                                                << ::testing::PrintToString(free);
        }
        closeAll(opened);
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, SmallScaledScreen, ::testing::Values("xfwm4", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
