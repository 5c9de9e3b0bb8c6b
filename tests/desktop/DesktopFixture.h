#pragma once
// The program run as a user runs it, on a private X server with a window manager: the strip found
// among its windows, started with its clock standing on a fixed day and a day offset without reminder
// boxes, and clicks at the strip's controls by their places in twips as the strip was drawn.

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <QRegularExpression>
#include <QSet>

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

    void TearDown() override
    {
        if (HasFailure()) {
            // Beside the test's other output (ctest runs it in its build folder), one picture a test.
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const QString name = QStringLiteral("%1.%2")
                                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))
                                     .replace(u'/', u'_');
            const QString picture = QDir::current().filePath(QStringLiteral("failed-screens/") + name + QStringLiteral(".png"));
            ADD_FAILURE() << "at the failure " << desk.report() << "\nthe screen: "
                          << (desk.screenshot(picture) ? picture.toStdString() : std::string("(none)"));
        }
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
        using platform::DateFunctions;
        const platform::CalendarMode mode = DateFunctions::calendarMode();
        DateFunctions::setCalendar(platform::CalendarMode::Hijri);
        QString found;
        for (int offset = 0; offset <= 9 && found.isEmpty(); ++offset) {
            const QDate day = fixedClock().date().addDays(-offset);
            const QString key = DateFunctions::format(day, QStringLiteral("dd")) + u' ' + DateFunctions::format(day, QStringLiteral("mm"));
            const auto& rows = occasions::OccasionTables::instance().dayOccasionTable();
            if (std::any_of(rows.begin(), rows.end(), [&](const occasions::DayOccasionEntry& r) { return r.key == key; }) == withReminders)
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
        desk.waitWhileRunning([&] { return bool(found = strip()); }, 30000);
        return found;
    }

    // A click at a point of the strip given in twips, as its controls are placed.
    void clickStripTw(int leftTw, int topTw)
    {
        // A second click at the same place sooner than the double-click time would be a double click;
        // one elsewhere (beyond the toolkit's few pixels) needs no gap.
        const testsupport::XWindow s = strip();
        const QPoint at = s.client.topLeft() + QPoint(platform::px(leftTw), platform::px(topTw));
        if (m_sinceClick.isValid() && (at - m_lastClick).manhattanLength() <= 10 && m_sinceClick.elapsed() < 600)
            QThread::msleep(600 - m_sinceClick.elapsed());
        desk.clickIn(s, QPoint(platform::px(leftTw), platform::px(topTw)));
        m_lastClick = at;
        m_sinceClick.start();
    }

    // Keys go to the window with the input focus, which the window manager hands over as it handles
    // a click: true once the strip has it.
    bool waitStripFocus()
    {
        return testsupport::XDesktop::waitUntil([&] { return desk.focusWindow() == strip().id; }, 3000);
    }

    // The strip's controls, by the centre (or, for check boxes and option buttons, the mark at the
    // right end) of their places.
    void clickUnfold() { clickStripTw(2940 + 150, 120); }
    void clickFold() { clickStripTw(2940 + 150, 120); }
    void clickOptions() { clickStripTw(840 + 367, 1000 + 150); }
    void clickOnTop() { clickStripTw(40 + 1440 - 100, 1640 + 150); }
    void clickConversion() { clickStripTw(1860 + 675, 1960 + 150); }
    void clickToday() { clickStripTw(40 + 367, 1000 + 150); }
    void clickDayOffsetBox() { clickStripTw(40 + 120 + 187, 2640 + 2880 + 142); }
    void clickClearAll() { clickStripTw(40 + 120 + 150, 2640 + 3240 + 150); }
    // A layout option of the options panel: its mark, right of its row in the "ظهور التاريخ " frame.
    void clickLayout(int optionLeftTw, int optionTopTw, int optionWidthTw)
    {
        clickStripTw(40 + 120 + optionLeftTw + optionWidthTw - 120, 2640 + 1080 + optionTopTw + 97);
    }
    void clickSide(int optionLeftTw, int optionTopTw, int optionWidthTw)
    {
        clickStripTw(40 + 120 + optionLeftTw + optionWidthTw - 120, 2640 + 240 + optionTopTw + 120);
    }

    // Waits until the strip has the height `px` (a fold or unfold takes a round trip to the server).
    bool waitStripHeight(int px)
    {
        return desk.waitWhileRunning([&] { return strip().client.height() == px; }, 3000);
    }
};

// Starts the private desktop or skips the test when its tools are missing.
#define START_DESKTOP(...) START_X_DESKTOP(desk, __VA_ARGS__)
