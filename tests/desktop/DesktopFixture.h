#pragma once
// The program run as a user runs it, on a private X server with a window manager: the strip found
// among its windows, started with its clock standing on a fixed day and a day offset without reminder
// boxes, and clicks at the strip's controls by their places in twips as the strip was drawn
// (StripPlaces.h). A failing check leaves a picture of the screen as it was at that check.

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <QRegularExpression>
#include <QSet>
#include <iostream>

#include "StripPlaces.h"
#include "XDesktop.h"
#include "occasions/OccasionTables.h"
#include "platform/DateFunctions.h"
#include "platform/Twips.h"

class DesktopTest : public ::testing::Test {
protected:
    testsupport::XDesktop desk;
    QElapsedTimer m_sinceClick;
    QPoint m_lastClick;

    // The day and hour the program's clock stands on. Its Hijri month holds occasion days and plain
    // days within the reach of the day offset (0-9 days back), so both kinds of start are there.
    static QDateTime fixedClock() { return QDateTime(QDate(2026, 5, 20), QTime(10, 0)); }

    DesktopTest()
    {
        // Named here: gtest holds its lock while it reports a failing check, so the test's name cannot
        // be asked for then.
        if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
            m_name = QStringLiteral("%1.%2")
                         .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))
                         .replace(u'/', u'_');
        ::testing::UnitTest::GetInstance()->listeners().Append(m_atFailure = new AtFailure(*this));
    }
    ~DesktopTest() override { delete ::testing::UnitTest::GetInstance()->listeners().Release(m_atFailure); }

    // What the screen and the program were like at the test's first failing check, before the test
    // goes on or its teardown closes the windows: a picture beside the test's other output (ctest runs
    // it in its build folder) and the program's state.
    void recordFailure()
    {
        const QString picture = QDir::current().filePath(QStringLiteral("failed-screens/") + m_name + QStringLiteral(".png"));
        std::cout << "at the failure " << desk.report() << "\nthe screen: "
                  << (desk.screenshot(picture) ? picture.toStdString() : std::string("(none)")) << std::endl;
    }

    // The strip: the program's tool window, titled with the number of its city rows (or "Talvira"
    // until they are loaded).
    testsupport::XWindow strip()
    {
        static const QRegularExpression title(QStringLiteral("^(\\d+|Talvira)$"));
        for (const testsupport::XWindow& w : desk.windows()) {
            if (title.match(w.title).hasMatch() && !w.hasState("_NET_WM_STATE_MODAL"))
                return w;
        }
        return {};
    }

    // The program's managed windows now, to tell a window that comes later from them.
    QSet<unsigned long> ids()
    {
        QSet<unsigned long> out;
        for (const testsupport::XWindow& w : desk.windows())
            out.insert(w.id);
        return out;
    }

    // Whether the window is one of the program's managed windows now.
    bool shown(unsigned long id)
    {
        for (const testsupport::XWindow& w : desk.windows()) {
            if (w.id == id)
                return true;
        }
        return false;
    }

    // A day offset (the one digit of the options panel) that moves the Hijri date to a day with
    // reminder rows, or to one without (so that no reminder box, which depends on the date the test
    // runs on, comes up); "" when no offset does.
    static QString dayOffset(bool withReminders)
    {
        return dayOffsetWhere([&](int rows) { return (rows > 0) == withReminders; });
    }
    // A day offset that moves the Hijri date to a day with `boxes` reminder rows: as many boxes come
    // one after the other at start; "" when no offset does.
    static QString dayOffsetWithBoxes(int boxes)
    {
        return dayOffsetWhere([&](int rows) { return rows == boxes; });
    }
    // The first day offset whose day has a number of reminder rows that `wanted` takes; "" when none.
    static QString dayOffsetWhere(const std::function<bool(int)>& wanted)
    {
        using platform::DateFunctions;
        const platform::CalendarMode mode = DateFunctions::calendarMode();
        DateFunctions::setCalendar(platform::CalendarMode::Hijri);
        QString found;
        for (int offset = 0; offset <= 9 && found.isEmpty(); ++offset) {
            const QDate day = fixedClock().date().addDays(-offset);
            const QString key = DateFunctions::format(day, QStringLiteral("dd")) + u' ' + DateFunctions::format(day, QStringLiteral("mm"));
            const auto& rows = occasions::OccasionTables::instance().dayOccasionTable();
            if (wanted(int(std::count_if(rows.begin(), rows.end(), [&](const occasions::DayOccasionEntry& r) { return r.key == key; }))))
                found = QString::number(offset);
        }
        DateFunctions::setCalendar(mode);
        return found;
    }

    // Starts the program on a day without reminders and waits for its strip; a null window when it
    // did not come (desk.report() says why).
    testsupport::XWindow startProgram()
    {
        desk.setProgramClock(fixedClock());
        desk.presetSettings({ { QStringLiteral("Helal"), dayOffset(false) } });
        if (!desk.startProgram())
            return {};
        testsupport::XWindow found;
        desk.waitWhileRunning([&] { return bool(found = strip()); });
        return found;
    }

    // A second click at the same place sooner than the double-click time would be a double click;
    // one elsewhere (beyond the toolkit's few pixels) needs no gap. `at` is in root coordinates.
    void keepClicksApart(QPoint at)
    {
        if (m_sinceClick.isValid() && (at - m_lastClick).manhattanLength() <= 10) {
            const qint64 left = 600 - m_sinceClick.elapsed();
            if (left > 0)
                QThread::msleep(static_cast<unsigned long>(left));
        }
        m_lastClick = at;
    }

    // A click at a point of a window, kept apart from the click before it.
    void clickAt(const testsupport::XWindow& w, QPoint local)
    {
        keepClicksApart(w.client.topLeft() + local);
        desk.clickIn(w, local);
        m_sinceClick.start();
    }

    // A click at a point of the strip given in twips, as its controls are placed.
    void clickStripTw(int leftTw, int topTw) { clickAt(strip(), QPoint(platform::px(leftTw), platform::px(topTw))); }
    void clickStripTw(QPoint tw) { clickStripTw(tw.x(), tw.y()); }
    // A click at the centre of one of the strip's controls.
    void clickStrip(const stripplaces::Place& control) { clickStripTw(control.centre()); }

    // Keys go to the window with the input focus, which the window manager hands over as it handles
    // a click: true once the strip has it.
    bool waitStripFocus()
    {
        return testsupport::XDesktop::waitUntil([&] { return desk.focusWindow() == strip().id; });
    }

    // Keys meant for where a click into the strip went: true once the click has reached the program
    // and the strip holds the keyboard. That the strip has it is not enough, as it often had it before
    // the click: a window manager holds a click into a window it may raise, and keys typed meanwhile
    // reach the program first.
    bool waitClickLandedInStrip()
    {
        const unsigned long s = strip().id;
        return desk.clickLanded(s) && testsupport::XDesktop::waitUntil([&] { return desk.focusWindow() == s; });
    }

    void clickUnfold() { clickStrip(stripplaces::Unfold); }
    void clickFold() { clickStrip(stripplaces::Fold); }
    void clickOptions() { clickStrip(stripplaces::Options); }
    void clickOnTop() { clickStripTw(stripplaces::OnTop.mark()); }
    void clickConversion() { clickStrip(stripplaces::Conversion); }
    void clickToday() { clickStrip(stripplaces::Today); }
    void clickDayOffsetBox() { clickStrip(stripplaces::DayOffset); }
    void clickClearAll() { clickStrip(stripplaces::ClearAll); }
    // An option of the options panel: its mark, right of its row (stripplaces::TimesAboveWithDetails, ...).
    void clickOption(const stripplaces::Place& option) { clickStripTw(option.mark()); }
    // A layout option by its place within the "ظهور التاريخ " frame, a side option by its place
    // within its frame.
    void clickLayout(int optionLeftTw, int optionTopTw, int optionWidthTw)
    {
        clickOption(stripplaces::Place { optionLeftTw, optionTopTw, optionWidthTw, 195 }.within(stripplaces::LayoutFrame));
    }
    void clickSide(int optionLeftTw, int optionTopTw, int optionWidthTw)
    {
        clickOption(stripplaces::Place { optionLeftTw, optionTopTw, optionWidthTw, 255 }.within(stripplaces::SideFrame));
    }

    // The first of the program's windows that came after `before` (titled `title`, or with it in its
    // title, when one is given), once the window manager has framed and mapped it (on a bare server,
    // once mapped); a null window when none came within `ms`.
    testsupport::XWindow waitForNew(const QSet<unsigned long>& before, int ms = testsupport::kWaitMs,
                                    const QString& title = QString())
    {
        testsupport::XWindow found;
        desk.waitWhileRunning([&] {
            for (const testsupport::XWindow& w : desk.windows()) {
                if (!before.contains(w.id) && w.viewable && (w.framed || !desk.hasWindowManager())
                    && w.title.trimmed().contains(title)) {
                    found = w;
                    return true;
                }
            }
            return false;
        }, ms);
        return found;
    }

    // The `count` windows that came since `before`, once the window manager has framed and mapped them
    // all; fewer when they did not come within `ms`.
    QList<testsupport::XWindow> newWindows(const QSet<unsigned long>& before, int count, int ms = testsupport::kWaitMs)
    {
        QList<testsupport::XWindow> found;
        desk.waitWhileRunning([&] {
            found.clear();
            for (const testsupport::XWindow& w : desk.windows()) {
                if (!before.contains(w.id) && w.viewable && w.framed)
                    found.append(w);
            }
            return found.size() >= count;
        }, ms);
        return found;
    }

    // Whether the window stands, or comes to stand within `ms`, as `where` wants it (a window may be
    // moved again once its frame is known); the window as it was last read.
    bool standsAs(testsupport::XWindow& w, const std::function<bool(const testsupport::XWindow&)>& where,
                  int ms = testsupport::kWaitMs)
    {
        return testsupport::XDesktop::waitUntil([&] {
            w = desk.window(w.id);
            return where(w);
        }, ms);
    }

    void closeAll(const QList<testsupport::XWindow>& windows)
    {
        for (const testsupport::XWindow& w : windows)
            desk.closeWindow(w.id);
        std::string open;
        EXPECT_TRUE(testsupport::XDesktop::waitUntil([&] {
            open.clear();
            for (const testsupport::XWindow& w : windows) {
                if (shown(w.id))
                    open += " \"" + w.title.trimmed().toStdString() + "\"";
            }
            return open.empty();
        })) << "windows asked to close still shown:" << open;
    }

    // The window one of the strip's launchers opens, once shown and the launcher has folded the strip
    // again, the strip unfolded first; a null window when the strip did not unfold or no window came.
    testsupport::XWindow openFromStrip(const stripplaces::Place& launcher)
    {
        if (strip().client.height() != platform::px(2625))
            clickUnfold();
        if (!waitStripHeight(platform::px(2625)))
            return {};
        const QSet<unsigned long> before = ids();
        clickStrip(launcher);
        const testsupport::XWindow opened = waitForNew(before);
        EXPECT_TRUE(!opened || desk.waitWhileRunning([&] { return strip().client.height() != platform::px(2625); }))
            << "the launcher did not fold the strip";
        return opened;
    }

    // Waits until the strip has the height `px` (a fold or unfold takes a round trip to the server).
    bool waitStripHeight(int px)
    {
        return desk.waitWhileRunning([&] { return strip().client.height() == px; });
    }

private:
    class AtFailure : public ::testing::EmptyTestEventListener {
    public:
        explicit AtFailure(DesktopTest& test) : m_test(test) {}
        void OnTestPartResult(const ::testing::TestPartResult& result) override
        {
            if (result.failed() && !m_recorded) {
                m_recorded = true;
                m_test.recordFailure();
            }
        }

    private:
        DesktopTest& m_test;
        bool m_recorded = false;
    };
    QString m_name;
    AtFailure* m_atFailure = nullptr;
};

// A case of a table run under a window manager on a desktop scaled as QT_SCALE_FACTOR scales it.
struct ScaledDesktop {
    const char* manager;
    int quarters;            // the desktop's scale, in quarters
    bool stripOnTop = false; // the strip kept on top ("دائما في الأعلى" ticked), for the tables that ask
    bool raisedByAnotherProgram = false; // each window also raised by another program, for the tables that ask
};
inline void PrintTo(const ScaledDesktop& c, std::ostream* os)
{
    *os << c.manager << " at " << c.quarters * 25 << "%" << (c.stripOnTop ? ", the strip kept on top" : "")
        << (c.raisedByAnotherProgram ? ", each window raised by another program" : "");
}
// The case's name in the test's name, such as "xfwm4_scale125" (or "xfwm4_scale200_stripOnTop").
inline std::string scaledDesktopName(const ::testing::TestParamInfo<ScaledDesktop>& info)
{
    return std::string(info.param.manager) + "_scale" + std::to_string(info.param.quarters * 25)
        + (info.param.stripOnTop ? "_stripOnTop" : "") + (info.param.raisedByAnotherProgram ? "_raisedByAnotherProgram" : "");
}

class ScaledDesktopTest : public DesktopTest, public ::testing::WithParamInterface<ScaledDesktop> {
protected:
    int quarters() const { return GetParam().quarters; }
    QString manager() const { return QString::fromLatin1(GetParam().manager); }
    // A length or a point of a window in twips, in the screen's pixels at the desktop's scale.
    int scaled(int tw) const { return platform::px(tw) * quarters() / 4; }
    QPoint scaled(QPoint tw) const { return QPoint(scaled(tw.x()), scaled(tw.y())); }
    // A click at the centre of one of the strip's controls.
    void clickScaled(const stripplaces::Place& control) { clickAt(strip(), scaled(control.centre())); }
    // The program started after this runs at the case's scale.
    void scaleTheProgram() { desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QString::number(quarters() / 4.0)); }
    // The free area, or the whole screen where no window manager keeps one.
    QRect freeArea()
    {
        const QRect free = desk.workArea();
        return free.isEmpty() ? QRect(QPoint(), desk.screenSize()) : free;
    }
};

// Starts the private desktop or skips the test when its tools are missing.
#define START_DESKTOP(...) START_X_DESKTOP(desk, __VA_ARGS__)
