// A small screen (1024x600) on a scaled desktop: at 1.25, 1.5 and 2 every window the strip opens (and
// the month's reminder box) stands with its whole frame, title bar included, inside the free area,
// under each window manager of the table; at larger scales, where the book lists cannot fit, they
// leave the viewer's buttons to the user.
#include "DesktopFixture.h"
#include "ViewerPlaces.h"

#include <QApplication>
#include <QRegion>
#include <QStyle>
#include <optional>

#include "books/frmMafatih.h"
#include "services/frmMSGBOX.h"

namespace {

using testsupport::XDesktop;
using testsupport::XPaint;
using testsupport::XWindow;

class SmallScaledScreen : public ScaledDesktopTest {
protected:
    bool unfold()
    {
        const int unfolded = platform::px(2625) * quarters() / 4;
        if (strip().client.height() < unfolded - 1)
            clickScaled(stripplaces::Unfold);
        return desk.waitWhileRunning([&] { return strip().client.height() >= unfolded - 1; });
    }

    // The full-screen book viewer's column of buttons (the first book's, the Sahifa's, the copy), in
    // root coordinates.
    QRect viewerButtons(const XWindow& viewer) const { return viewerplaces::column(viewer.client, quarters() / 4.0); }
    // A click at the viewer's Sahifa button.
    void clickSahifaButton(const XWindow& viewer)
    {
        const QRect button = viewerplaces::button(viewer.client, quarters() / 4.0, viewerplaces::Sahifa);
        clickAt(viewer, button.center() - viewer.client.topLeft());
    }
};

using EveryWindowFits = SmallScaledScreen;
using BookListsBesideTheViewer = SmallScaledScreen;

TEST_P(EveryWindowFits, EveryWindowStandsWithItsFrameInsideTheFreeArea)
{
    scaleTheProgram();
    START_DESKTOP(QSize(1024, 600), {}, manager());
    ASSERT_TRUE(startProgram()) << desk.report();
    const QRect free = freeArea();

    QList<stripplaces::Launcher> opening(std::begin(stripplaces::Launchers), std::end(stripplaces::Launchers));
    opening.append({ "MonthBox", stripplaces::Month, 1 });
    for (const stripplaces::Launcher& l : opening) {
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
                clickSahifaButton(viewer);
                const QList<XWindow> sahifa = newWindows(beforeSahifa, 1);
                ASSERT_EQ(sahifa.size(), 1) << "the Sahifa's list";
                opened += sahifa;
            }
        }
        for (XWindow w : opened) {
            SCOPED_TRACE(w.title.trimmed().toStdString());
            // A maximised window (the book viewer) fills the free area; some managers (icewm) put its
            // borders past the screen's edges.
            EXPECT_TRUE(standsAs(w, [&](const XWindow& now) {
                return free.contains(now.hasState("_NET_WM_STATE_MAXIMIZED_VERT") ? now.client : now.frame);
            })) << "frame " << ::testing::PrintToString(w.frame) << " free area " << ::testing::PrintToString(free);
        }
        closeAll(opened);
    }
}

// The book lists stand over the full-screen viewer; too large for the screen, they still leave its
// buttons uncovered, so that the reader can open the other book.
TEST_P(BookListsBesideTheViewer, TheViewersButtonsStayUncoveredAndTheListsInsideTheFreeArea)
{
    scaleTheProgram();
    START_DESKTOP(QSize(1024, 600), {}, manager());
    ASSERT_TRUE(startProgram()) << desk.report();
    const QRect free = freeArea();
    ASSERT_TRUE(unfold());
    const QSet<unsigned long> before = ids();
    clickScaled(stripplaces::Books);
    QList<XWindow> opened = newWindows(before, 2);
    ASSERT_EQ(opened.size(), 2) << "the viewer and the book's list";
    const auto viewerAt = std::find_if(opened.begin(), opened.end(), [](const XWindow& w) {
        return w.hasState("_NET_WM_STATE_MAXIMIZED_VERT");
    });
    ASSERT_NE(viewerAt, opened.end()) << "the full-screen viewer";
    const XWindow viewer = *viewerAt;
    const QSet<unsigned long> beforeSahifa = ids();
    clickSahifaButton(viewer);
    const QList<XWindow> sahifa = newWindows(beforeSahifa, 1);
    ASSERT_EQ(sahifa.size(), 1) << "the Sahifa's list";
    opened += sahifa;
    const QRect buttons = viewerButtons(viewer);
    for (XWindow w : opened) {
        if (w.id == viewer.id)
            continue;
        SCOPED_TRACE(w.title.trimmed().toStdString());
        // At the left edge, as the lists are placed, not centred (some managers set a frame a few of
        // their own pixels in).
        EXPECT_TRUE(standsAs(w, [&](const XWindow& now) {
            return free.contains(now.frame) && !now.frame.intersects(buttons) && now.frame.left() < free.left() + free.width() / 20;
        }))
            << "frame " << ::testing::PrintToString(w.frame) << " free area " << ::testing::PrintToString(free)
            << " the viewer's buttons " << ::testing::PrintToString(buttons);
    }
    closeAll(opened);
}

// Under a window manager that frames a window as a busy one can be seen to
// (talvira_late_frame_manager), the book's list is told, as it goes into its frame, the size it was
// made with, before its lists gave their room to fit the screen, and its true size only once it shows.
// It is fitted for the size it has whatever it was told meanwhile: its two lists fill its window, with
// no more of the window's plain navy about them than a thin margin. Under openbox itself, the same
// holds however late a busy machine lets the program read what the manager told it.
using BookListToldAnOldSize = SmallScaledScreen;

// The share of `area` of the screen's picture that shows the plain navy of the list's window.
double navyShare(const QImage& picture, const QRect& area)
{
    const QRect shown = area & picture.rect();
    if (shown.isEmpty())
        return 1;
    const QRgb navy = qRgb(0, 0, 128);
    qint64 count = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = shown.left(); x <= shown.right(); ++x)
            count += (line[x] & 0xffffff) == (navy & 0xffffff);
    }
    return double(count) / (qint64(shown.width()) * shown.height());
}

TEST_P(BookListToldAnOldSize, ItsListsFillItsWindow)
{
    scaleTheProgram();
    START_DESKTOP(QSize(1024, 600), {},
                  manager() == QLatin1String("late") ? testsupport::binDir() + QStringLiteral("/talvira_late_frame_manager")
                                                     : manager());
    ASSERT_TRUE(startProgram()) << desk.report();
    ASSERT_TRUE(unfold());
    const QSet<unsigned long> before = ids();
    clickScaled(stripplaces::Books);
    XWindow list = waitForNew(before, testsupport::kWaitMs, frmMafatih::AllTitles);
    ASSERT_TRUE(list) << "the book's list";
    // The manager lists a window once it has told it all. A first answer means the program has read
    // it all, a second that it has also sent what it asked in answer (a new size) before that answer.
    ASSERT_TRUE(desk.answersPing(list.id));
    ASSERT_TRUE(desk.answersPing(list.id));
    double navy = 1;
    EXPECT_TRUE(XDesktop::waitUntil([&] {
        list = desk.window(list.id);
        navy = navyShare(desk.picture(), list.client);
        return navy < 0.15;
    })) << "navy " << navy << " of the list's inside " << ::testing::PrintToString(list.client);
    // The size the program gave it is the one it stands at.
    EXPECT_EQ(desk.sizeHints(list.id).minSize, list.client.size());
}

// Each window the strip opens, fitted to the screen with its title bar at the top where the strip
// stands, is stacked over the strip where the two meet, under each window manager of the table and
// on a bare server; kept on top ("دائما في الأعلى" ticked), the strip stays over each of them, also
// once another program has raised it on a bare server, where no window manager keeps it so. Both
// as the screen shows it: where the two meet, the screen holds the pixels of the one over (read from
// its own contents, kept apart from the screen), and the server stacks the other under it.
class StripAndItsWindows : public SmallScaledScreen {
protected:
    bool m_stackingFailed = false;

    bool stripOnTop() const { return GetParam().stripOnTop; }

    // The windows that came since `before`, once each shows: mapped, in its frame if it has one. A
    // frameless window of its own skin gets no frame extents from some managers (metacity).
    QList<XWindow> opened(const QSet<unsigned long>& before, int count)
    {
        QList<XWindow> found;
        desk.waitWhileRunning([&] {
            found.clear();
            for (const XWindow& w : desk.windows()) {
                if (!before.contains(w.id) && w.viewable)
                    found.append(w);
            }
            return found.size() >= count;
        });
        return found;
    }

    // Whether the window `over` stands over `under` across `meet`: `under` has a window of the program
    // over all of it there, and `over` has a part that none covers (another window it opened may stand
    // over the rest), where the screen shows what `over` itself holds, painted (not all black).
    bool standsOver(const XWindow& over, const XWindow& under, const QRect& meet, std::string& seen)
    {
        const XPaint top = desk.paint(over.id, meet);
        const XPaint bottom = desk.paint(under.id, meet);
        seen = "the upper one: " + std::to_string(top.pixels) + " pixels, " + std::to_string(top.covered) + " covered, "
            + std::to_string(top.differing) + " differing, " + std::to_string(top.black) + " black; the lower one: "
            + std::to_string(bottom.pixels) + " pixels, " + std::to_string(bottom.covered) + " covered";
        return top.covered < top.pixels && top.differing == 0 && top.black < top.pixels - top.covered && bottom.pixels > 0
            && bottom.covered == bottom.pixels;
    }

    // Where each of `windows` meets the folded strip `alone`, which of the two stands over the other;
    // how many met it.
    int lookWhereEachMeetsTheStrip(const QList<XWindow>& windows, const XWindow& alone)
    {
        int met = 0;
        // Under a fault of stacking every window fails alike: once one has waited its whole budget
        // in vain, the others are each looked at once, so that the table ends with all of them named
        // long before the test's own time runs out.
        for (XWindow w : windows) {
            SCOPED_TRACE(w.title.trimmed().toStdString());
            // A window wholly under another one opened with it (the book's list over the viewer)
            // meets the strip only through that one, which is looked at in its turn.
            QRegion others;
            for (const XWindow& o : windows) {
                const XWindow other = desk.window(o.id);
                if (other.id != w.id && other.stackIndex > desk.window(w.id).stackIndex)
                    others += other.frame.isEmpty() ? other.client : other.frame;
            }
            if ((QRegion(desk.window(w.id).client & alone.client) - others).isEmpty())
                continue;
            QRect meet;
            std::string seen;
            // The window stands where it is fitted, and the stacking the window manager settles on
            // shows on the screen.
            const bool settled = standsAs(w, [&](const XWindow& now) {
                meet = now.client & alone.client;
                if (meet.isEmpty())
                    return false;
                return stripOnTop() ? standsOver(strip(), now, meet, seen) : standsOver(now, strip(), meet, seen);
            }, m_stackingFailed ? 0 : testsupport::kWaitMs);
            if (meet.isEmpty())
                continue;
            ++met;
            m_stackingFailed = m_stackingFailed || !settled;
            EXPECT_TRUE(settled) << (stripOnTop() ? "the strip does not stand over " : "the window does not stand over the strip at ")
                                 << ::testing::PrintToString(meet) << ": " << seen;
        }
        return met;
    }

    // A point of the full-screen viewer `w` that no other of `windows`, not the strip and none of its
    // buttons covers: the middle of the largest such piece; none when there is none.
    std::optional<QPoint> freePointOfViewer(const XWindow& w, const QList<XWindow>& windows)
    {
        QRegion free(w.client);
        free -= strip().frame.isEmpty() ? strip().client : strip().frame;
        for (const XWindow& o : windows) {
            const XWindow other = desk.window(o.id);
            if (other.id != w.id && other.stackIndex > w.stackIndex)
                free -= other.frame.isEmpty() ? other.client : other.frame;
        }
        for (viewerplaces::Button b : { viewerplaces::FirstBook, viewerplaces::Sahifa, viewerplaces::Copy })
            free -= viewerplaces::button(w.client, quarters() / 4.0, b).adjusted(-4, -4, 4, 4);
        const auto largest = std::max_element(free.begin(), free.end(), [](const QRect& a, const QRect& b) {
            return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
        });
        if (largest == free.end() || largest->width() < 3 || largest->height() < 3)
            return std::nullopt;
        return largest->center() - w.client.topLeft();
    }

    // Opens every window of the strip in turn and sees where each meets the folded strip which of the
    // two stands over the other. Kept on top, the strip also stays over a window opened again while it
    // is open (the strip's button pressed a second time raises it, without showing it anew), over one
    // that another program raises where the case asks it, and, on a bare server, over the full-screen
    // viewer that raises itself on a click into it.
    void openEachAndLookWhereItMeetsTheStrip()
    {
        const int folded = platform::px(250) * quarters() / 4;
        ASSERT_TRUE(desk.waitWhileRunning([&] { return std::abs(strip().client.height() - folded) <= 1; }));
        const XWindow alone = strip();
        int met = 0;
        for (const stripplaces::Launcher& l : stripplaces::Launchers) {
            SCOPED_TRACE(l.name);
            ASSERT_TRUE(unfold());
            const QSet<unsigned long> before = ids();
            clickScaled(l.place);
            const QList<XWindow> windows = opened(before, l.windows);
            ASSERT_EQ(windows.size(), l.windows) << "the windows that opened; the program's windows now:" << [&] {
                std::string all;
                for (const XWindow& w : desk.windows())
                    all += "\n" + w.title.toStdString() + " " + ::testing::PrintToString(w.client) + " viewable "
                        + std::to_string(w.viewable) + " framed " + std::to_string(w.framed) + " " + w.states.join(u' ').toStdString();
                return all;
            }();
            // Launching folds the strip back to where it stood alone.
            ASSERT_TRUE(desk.waitWhileRunning([&] { return strip().client == alone.client; }))
                << ::testing::PrintToString(strip().client) << " against " << ::testing::PrintToString(alone.client);
            met += lookWhereEachMeetsTheStrip(windows, alone);
            if (stripOnTop()) {
                // Each wait that fails takes the whole budget: the first failure ends the test.
                if (HasFailure())
                    return;
                // Another program raises each window over every other (a task switcher, a script); the
                // program hears of it only from the window server.
                for (const XWindow& w : GetParam().raisedByAnotherProgram ? windows : QList<XWindow>()) {
                    SCOPED_TRACE("raised by another program: " + w.title.trimmed().toStdString());
                    ASSERT_TRUE(desk.raiseFromOutside(desk.topLevel(w.id)));
                    lookWhereEachMeetsTheStrip(windows, alone);
                    if (HasFailure())
                        return;
                }
                SCOPED_TRACE("opened again");
                ASSERT_TRUE(unfold());
                clickScaled(l.place);
                // The launcher raises its window before it folds the strip.
                ASSERT_TRUE(desk.waitWhileRunning([&] { return strip().client == alone.client; }))
                    << ::testing::PrintToString(strip().client) << " against " << ::testing::PrintToString(alone.client);
                lookWhereEachMeetsTheStrip(windows, alone);
                if (HasFailure())
                    return;
                // Without a window manager only the program raises a window on a click: the viewer
                // raises itself over the book windows.
                for (const XWindow& w : desk.hasWindowManager() ? QList<XWindow>() : windows) {
                    const XWindow now = desk.window(w.id);
                    if (!now.hasState("_NET_WM_STATE_MAXIMIZED_VERT") && now.client.size() != desk.screenSize())
                        continue;
                    SCOPED_TRACE("a click into the viewer");
                    const std::optional<QPoint> at = freePointOfViewer(now, windows);
                    ASSERT_TRUE(at) << "no place of the viewer to click into";
                    clickAt(now, *at);
                    ASSERT_TRUE(desk.clickLanded(now.id)) << "the click did not reach the viewer";
                    lookWhereEachMeetsTheStrip(windows, alone);
                    if (HasFailure())
                        return;
                }
            }
            closeAll(windows);
        }
        // Fitted at the top of the screen, the windows meet the strip at its middle.
        EXPECT_GT(met, 0) << "no window met the strip";
    }
};

using WindowsTheStripOpens = StripAndItsWindows;

TEST_P(WindowsTheStripOpens, StandOverTheStripUnlessItIsKeptOnTop)
{
    scaleTheProgram();
    START_DESKTOP(QSize(1024, 600), {}, manager());
    ASSERT_TRUE(startProgram()) << desk.report();
    if (stripOnTop()) {
        // Ticked in the unfolded strip, as the user keeps it on top.
        ASSERT_TRUE(unfold());
        clickAt(strip(), scaled(stripplaces::OnTop.mark()));
        ASSERT_TRUE(desk.waitWhileRunning([&] { return strip().hasState("_NET_WM_STATE_ABOVE"); }))
            << "the strip is not kept on top";
        clickScaled(stripplaces::Fold);
    }
    openEachAndLookWhereItMeetsTheStrip();
}

// A box too large for the screen at its scale scrolls: the reader brings its close button into view
// with the mouse wheel over the box's scroll bar and closes the box with it.
using ScrolledBox = SmallScaledScreen;

TEST_P(ScrolledBox, TheMonthsBoxClosesFromItsButtonBroughtIntoViewByScrolling)
{
    scaleTheProgram();
    START_DESKTOP(QSize(1024, 600), {}, manager());
    ASSERT_TRUE(startProgram()) << desk.report();
    ASSERT_TRUE(unfold());
    const QSet<unsigned long> before = ids();
    // Until the clock's first tick the strip has no month to show: the click is tried again.
    QList<XWindow> opened;
    for (int tries = 0; tries < 3 && opened.isEmpty(); ++tries) {
        clickScaled(stripplaces::Month);
        opened = newWindows(before, 1, 3000);
    }
    ASSERT_EQ(opened.size(), 1) << "the month's box";
    XWindow box = opened.first();
    ASSERT_TRUE(standsAs(box, [&](const XWindow& now) { return freeArea().contains(now.frame); }))
        << ::testing::PrintToString(box.frame);

    // In the program's pixels: the box as laid out (its page), its inside on the screen, and the
    // thickness of the style's scroll bars (the same style as this process's own).
    const qreal scale = quarters() / 4.0;
    const QSize page = platform::sizeTw(frmMSGBOX::WidthTw, frmMSGBOX::HeightTw);
    const QSize inside(qRound(box.client.width() / scale), qRound(box.client.height() / scale));
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool across = inside.width() < page.width();
    const bool down = inside.height() < page.height() + (across ? bar : 0);
    ASSERT_TRUE(across) << "the box fits the screen at this scale: nothing to scroll";
    if (down) {
        // The vertical bar stands at the left edge, across from where reading starts.
        for (int i = 0; i < 20; ++i)
            desk.clickIn(box, QPoint(qRound(bar * scale / 2), box.client.height() / 2), 5);
    }
    // The page opens at its right edge; scrolled down, its bottom stands on the bottom bar.
    const QPoint pageAt(inside.width() - page.width(), down ? inside.height() - bar - page.height() : 0);
    const QPoint button = pageAt + platform::rectTw(4665, 4480, 1575, 350).center();
    clickAt(box, QPoint(qRound(button.x() * scale), qRound(button.y() * scale)));
    EXPECT_TRUE(desk.waitWhileRunning([&] { return !shown(box.id); })) << "the box did not close";
}

INSTANTIATE_TEST_SUITE_P(Managers, EveryWindowFits,
                         ::testing::Values(ScaledDesktop { "xfwm4", 5 }, ScaledDesktop { "fluxbox", 5 },
                                           ScaledDesktop { "xfwm4", 6 }, ScaledDesktop { "fluxbox", 6 },
                                           ScaledDesktop { "xfwm4", 8 }, ScaledDesktop { "fluxbox", 8 },
                                           ScaledDesktop { "icewm", 6 }, ScaledDesktop { "openbox", 6 },
                                           ScaledDesktop { "icewm", 8 }, ScaledDesktop { "openbox", 8 }),
                         scaledDesktopName);
INSTANTIATE_TEST_SUITE_P(Managers, WindowsTheStripOpens,
                         ::testing::Values(ScaledDesktop { "openbox", 8 }, ScaledDesktop { "icewm", 8 },
                                           ScaledDesktop { "fluxbox", 8 }, ScaledDesktop { "metacity", 8 },
                                           ScaledDesktop { "xfwm4", 8 }, ScaledDesktop { "none", 8 },
                                           ScaledDesktop { "openbox", 8, true }, ScaledDesktop { "icewm", 8, true },
                                           ScaledDesktop { "fluxbox", 8, true }, ScaledDesktop { "metacity", 8, true },
                                           ScaledDesktop { "xfwm4", 8, true }, ScaledDesktop { "none", 8, true },
                                           ScaledDesktop { "none", 8, true, true }),
                         scaledDesktopName);
INSTANTIATE_TEST_SUITE_P(Managers, ScrolledBox,
                         ::testing::Values(ScaledDesktop { "xfwm4", 6 }, ScaledDesktop { "fluxbox", 6 },
                                           ScaledDesktop { "xfwm4", 8 }, ScaledDesktop { "fluxbox", 8 }),
                         scaledDesktopName);
INSTANTIATE_TEST_SUITE_P(Managers, BookListToldAnOldSize,
                         ::testing::Values(ScaledDesktop { "late", 6 }, ScaledDesktop { "late", 8 },
                                           ScaledDesktop { "late", 12 }, ScaledDesktop { "openbox", 8 }),
                         scaledDesktopName);
INSTANTIATE_TEST_SUITE_P(Managers, BookListsBesideTheViewer,
                         ::testing::Values(ScaledDesktop { "xfwm4", 6 }, ScaledDesktop { "fluxbox", 6 },
                                           ScaledDesktop { "xfwm4", 8 }, ScaledDesktop { "fluxbox", 8 }),
                         scaledDesktopName);

} // namespace
