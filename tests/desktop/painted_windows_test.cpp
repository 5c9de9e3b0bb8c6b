// Every box and window the strip opens stands over what opened it and shows on the screen as it
// paints itself, under each window manager of the suite, with none, and under a compositing manager:
// the screen's pixels over the window are compared with the window's own.
// The screen is read from the root window, which holds what the server shows; the window's own
// contents are kept apart from the screen (XDesktop::paint), so that a window of another program
// standing over a box shows as a difference (each box is covered by one once, to see that it does). A
// capture that builds the screen from each window's own contents instead (xwd -root on a server with
// several visuals) shows the hidden part of a covered window as the server hands it out, black, so it
// draws a black hole wherever a box stands over another of the program's windows; that hole is the
// capture's alone.
#include "DesktopFixture.h"

#include "app/frmDate.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"

namespace {

using platform::px;
using testsupport::XDesktop;
using testsupport::XPaint;
using testsupport::XWindow;

struct Desktop {
    const char* name;
    const char* windowManager; // "none": a bare X server
    bool compositor;
};

// Cases are named by the desktop in gtest's own output.
void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class PaintedWindows : public DesktopTest, public ::testing::WithParamInterface<Desktop> {
protected:
    bool bare() const { return !desk.hasWindowManager(); }

    // The window shows on the screen as it paints itself (and is no black hole); `whole`: nothing stands
    // over any part of it.
    void expectShownAsPainted(const XWindow& w, bool whole, const char* what)
    {
        XPaint seen;
        const bool shown = XDesktop::waitUntil([&] {
            seen = desk.paint(w.id);
            const int uncovered = seen.pixels - seen.covered;
            return seen.pixels > 0 && uncovered > 0 && seen.differing == 0 && (!whole || seen.covered == 0)
                && seen.black * 3 < uncovered;
        });
        EXPECT_TRUE(shown) << what << " \"" << w.title.toStdString() << "\": of " << seen.pixels << " pixels, "
                           << seen.covered << " under another window, " << seen.differing
                           << " shown otherwise than the window has them, " << seen.black << " black";
    }

    // Closes a box with Escape, the pointer over it (without a window manager the keys go where it is).
    // The box has gone once its frame has too: the window manager takes it off its list first, and a
    // click that comes before the frame goes would be the frame's.
    void closeBox(const XWindow& box)
    {
        const unsigned long frame = desk.topLevel(box.id);
        desk.movePointer(box.client.center());
        // A manager hands a box the keyboard as it shows it, which a busy one does late.
        EXPECT_TRUE(XDesktop::waitUntil([&] { return !desk.hasWindowManager() || desk.focusWindow() == box.id; }))
            << "the box has not the keyboard";
        desk.key(QStringLiteral("Escape"));
        EXPECT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id) && desk.topLevelAt(box.client.center()) != frame; }))
            << "the box stayed open";
    }

    // One click, and what it brings waited for: a click the program lost would not be made up for.
    bool clickAndWait(const std::function<void()>& click, const std::function<bool()>& done)
    {
        click();
        return desk.waitWhileRunning(done);
    }

    // A window of another program over the middle of a box shows on the screen in its place: the
    // comparison sees it, so it would see any other. It is black, as a read of the box's hidden part
    // would be if the box's own contents were not kept apart; the box is mostly light there.
    void expectCoverSeen(const XWindow& box, const char* what)
    {
        const QRect area(box.client.center() - QPoint(20, 8), QSize(40, 16));
        const int pixels = area.width() * area.height();
        const unsigned long cover = desk.cover(area);
        XPaint seen;
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            seen = desk.paint(box.id);
            return seen.covered == 0 && seen.differing * 2 >= pixels && seen.differing <= pixels;
        })) << what << ": a window over " << pixels << " of its pixels, " << seen.differing
            << " shown otherwise than the box has them, " << seen.covered << " counted under the program's windows";
        desk.removeCover(cover);
        expectShownAsPainted(box, true, what);
    }

    // A box the strip opens: over the strip, whole on the screen with its frame, shown as painted.
    void checkBox(const QSet<unsigned long>& before, const QString& title, const char* what)
    {
        XWindow box = waitForNew(before, testsupport::kWaitMs, title);
        ASSERT_TRUE(box) << what << " did not come";
        // The program fits the box again once its frame is known, and the manager restacks it.
        XWindow s;
        EXPECT_TRUE(standsAs(box, [&](const XWindow& now) { return QRect(QPoint(0, 0), desk.screenSize()).contains(now.frame); }))
            << what << " runs off the screen: frame at " << box.frame.x() << "," << box.frame.y();
        EXPECT_TRUE(standsAs(box, [&](const XWindow& now) { return now.stackIndex > (s = strip()).stackIndex; }))
            << what << " stands under the strip";
        // Over the strip that opened it, not thrown into a corner of the screen.
        EXPECT_TRUE(standsAs(box, [&](const XWindow& now) {
            s = strip();
            return now.client.center().x() >= s.client.left() && now.client.center().x() <= s.client.right();
        })) << what << " stands at " << box.client.x() << "," << box.client.y() << ", away from the strip";
        expectShownAsPainted(box, true, what);
        expectCoverSeen(box, what);
        closeBox(box);
    }
};

TEST_P(PaintedWindows, EveryBoxAndWindowOfTheStripShowsAsItPaintsItself)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam().windowManager));
    if (GetParam().compositor) {
        ASSERT_TRUE(desk.startCompositor()) << "xcompmgr did not take the screen";
    }
    const QString busy = dayOffset(true);
    ASSERT_FALSE(busy.isEmpty()) << "no day of occasions within the day offset's reach of the fixed day";
    ASSERT_TRUE(startProgram()) << desk.report();
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(frmDate::ExpandedHeight)));

    {
        SCOPED_TRACE("the Today box of a day without occasions");
        const QSet<unsigned long> before = ids();
        clickToday();
        checkBox(before, QStringLiteral("المناسبات الإسلامية"), "the Today box");
    }
    ASSERT_TRUE(clickAndWait([&] { clickOptions(); }, [&] { return strip().client.height() == px(frmDate::OptionsHeight); }));
    {
        SCOPED_TRACE("the day-offset error box");
        const QSet<unsigned long> before = ids();
        clickDayOffsetBox();
        ASSERT_TRUE(waitClickLandedInStrip());
        desk.typeText(QStringLiteral("a"));
        checkBox(before, QStringLiteral("خطأ"), "the error box");
    }
    {
        SCOPED_TRACE("a reminder box");
        // A day offset that lands on a day of occasions starts the reminders at the clock's next tick.
        const QSet<unsigned long> before = ids();
        clickDayOffsetBox();
        ASSERT_TRUE(waitClickLandedInStrip());
        desk.key(QStringLiteral("Home"));
        desk.key(QStringLiteral("shift+End"));
        desk.typeText(busy);
        const XWindow box = waitForNew(before, testsupport::kWaitMs, QStringLiteral("تلفيرا"));
        ASSERT_TRUE(box) << "no reminder box came";
        expectShownAsPainted(box, true, "the reminder box");
        expectCoverSeen(box, "the reminder box");
        // The rest of the pass comes box by box as each closes; the pass has ended when none comes soon.
        for (XWindow next = box; next; next = waitForNew(ids(), 2000, QStringLiteral("تلفيرا")))
            closeBox(next);
    }
    {
        SCOPED_TRACE("the failure box of a save in the monthly tables");
        const QSet<unsigned long> before = ids();
        XWindow tables;
        ASSERT_TRUE(clickAndWait([&] { clickStrip(stripplaces::MonthlyTables); },
                               [&] { return bool(tables = waitForNew(before, 0)); }))
            << "the monthly tables did not open";
        // The first Hijri month's occasions: the window takes their title, which names the saved file.
        const QString opening = tables.title;
        desk.clickIn(tables, QPoint(px(120 + 2535 / 2), px(80 + 315 / 2)));
        ASSERT_TRUE(desk.clickLanded(tables.id)
                    && XDesktop::waitUntil([&] { return !desk.hasWindowManager() || desk.focusWindow() == tables.id; }))
            << "the monthly tables did not take the click and the keyboard";
        desk.key(QStringLiteral("Down"));
        desk.key(QStringLiteral("Return"));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return (tables = desk.window(tables.id)).title != opening; }))
            << "choosing a month left the window titled \"" << opening.toStdString() << "\"";
        // A folder where the file would go: the save cannot replace it and says so.
        ASSERT_TRUE(QDir(desk.homeDir()).mkpath(platform::safeFileName(tables.title + QStringLiteral(".txt"))));
        const QSet<unsigned long> withTables = ids();
        desk.clickIn(tables, QPoint(px(4800 + 1215 / 2), px(80 + 315 / 2)));
        const XWindow box = waitForNew(withTables, testsupport::kWaitMs, platform::ProgramTitle);
        ASSERT_TRUE(box) << "no box told of the failed save";
        EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.window(box.id).stackIndex > desk.window(tables.id).stackIndex; }))
            << "the failure box stands under the tables";
        expectShownAsPainted(box, true, "the save failure box");
        expectCoverSeen(box, "the save failure box");
        closeBox(box);
        // A bare server has nobody to close windows; the tables stand below the books there.
        if (!bare())
            desk.closeWindow(tables.id);
        // Opening a window folded the strip.
        ASSERT_TRUE(clickAndWait([&] { clickUnfold(); }, [&] { return strip().client.height() == px(frmDate::ExpandedHeight); }));
    }
    {
        SCOPED_TRACE("the books and their viewer");
        const QSet<unsigned long> before = ids();
        XWindow titles;
        ASSERT_TRUE(clickAndWait([&] { clickStrip(stripplaces::Books); },
                               [&] { return bool(titles = waitForNew(before, 0, QStringLiteral("جميع العناوين"))); }))
            << "the supplication book did not open";
        const XWindow viewer = waitForNew(before + QSet<unsigned long> { titles.id });
        ASSERT_TRUE(viewer) << "the viewer did not open";
        expectShownAsPainted(titles, true, "the supplication book's titles");
        expectShownAsPainted(viewer, false, "the viewer");
        // Reading in the viewer brings it over the titles: a click on its text near its top, which the
        // titles leave showing.
        desk.clickIn(viewer, QPoint(viewer.client.width() - px(400) - 40, 40));
        expectShownAsPainted(viewer, false, "the viewer after a click on its text");
        const QSet<unsigned long> withBook = ids();
        desk.clickIn(viewer, QPoint(viewer.client.width() - px(200), px(2160 + 967)));
        const XWindow sahifa = waitForNew(withBook);
        ASSERT_TRUE(sahifa) << "the Sahifa did not open";
        expectShownAsPainted(sahifa, true, "the Sahifa");
        desk.clickIn(viewer, QPoint(viewer.client.width() - px(400) - 40, viewer.client.height() - 40));
        expectShownAsPainted(viewer, false, "the viewer after a click on its text");
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, PaintedWindows,
                         ::testing::Values(Desktop { "openbox", "openbox", false }, Desktop { "icewm", "icewm", false },
                                           Desktop { "fluxbox", "fluxbox", false },
                                           Desktop { "metacity", "metacity", false },
                                           Desktop { "xfwm4", "xfwm4", false }, Desktop { "none", "none", false },
                                           Desktop { "openbox_xcompmgr", "openbox", true }),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
