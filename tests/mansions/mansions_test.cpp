/*
 * Tests of the lunar mansions window, its month calendar and the date strip it works with.
 * SolarSign turns a zero-padded "dd/MM" key into a sign from 1 to 12, or 0 for a key it does not
 * read. Picking a day in the window's calendar fills Text9, selects a row of List2, writes a
 * quality in Label3 and sets the Hijri calendar mode. The strip's day offset shifts the Hijri date
 * the window shows, and opening the window stops the strip's Timer1 until it is closed. The tCal
 * calendar lays each month on 42 cells starting on a Monday, greys its neighbours' days and steps
 * months by its arrows.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "app/frmDate.h"
#include "mansions/MansionTables.h"
#include "mansions/frmFalak.h"
#include "mansions/tCal.h"
#include "platform/DateFunctions.h"
#include "services/MyMessage.h"
#include "services/RegEdit.h"

using platform::CalendarMode;
using platform::DateFunctions;

namespace {

class Mansions : public ::testing::Test {
protected:
    // The clock is fixed so that the day the window opens on, and the one the calendar starts
    // from, is 13 December 2026 in every run.
    void SetUp() override
    {
        platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        DateFunctions::setNamesLocale(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
        // Picked days start the strip's reminders: see them instead of modal boxes.
        MyMessage::setShowHandler([](const MyMessage::Shown&) {});
    }
    void TearDown() override
    {
        MyMessage::setShowHandler({});
        // The window is deleted as well as closed, so that each test begins with no window loaded
        // and showWindow builds a new one.
        if (frmFalak* w = frmFalak::loaded()) {
            w->close();
            delete w;
        }
        platform::Clock::clearFixed();
    }
    // A day (from 2000 on) whose sign and tabular Hijri day (no offset) are those asked for.
    static QDate dayWith(int sign, int hijriDay)
    {
        // The civil Islamic calendar gives the tabular Hijri day; the walk goes day by day from 1
        // January 2000 to the end of 2099 and returns the first match.
        const QCalendar hijri(QCalendar::System::IslamicCivil);
        for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1)) {
            // The key is padded as SolarSign reads it: 5 March gives "05/03", while "1/3" would
            // give sign 0.
            const QString key = QStringLiteral("%1/%2").arg(d.day(), 2, 10, QChar(u'0')).arg(d.month(), 2, 10, QChar(u'0'));
            if (mansions::SolarSign(key) == sign && hijri.partsFromDate(d).day == hijriDay)
                return d;
        }
        // An invalid date when no day of the century matches; callers assert it is valid before
        // using it.
        return {};
    }
};

} // namespace

TEST(SolarSign, BordersOfTheTwelveRanges)
{
    struct Case {
        const char* key;
        int sign;
    } cases[] = {
        { "29/02", 12 }, { "20/03", 12 }, { "21/03", 1 }, { "21/12", 9 }, { "22/12", 10 }, { "20/01", 10 },
        { "21/01", 11 }, { "18/02", 11 }, { "19/02", 12 }, { "23/08", 5 }, { "24/08", 6 }, { "31/12", 10 },
        { "01/01", 10 }, { "30/02", 0 }, { "1/3", 0 }, { "Text4", 0 }, { "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mansions::SolarSign(QString::fromLatin1(c.key)), c.sign) << c.key;
    // Every day of a leap year has exactly one sign, and the ranges have the lengths of the table.
    int days[13] = {};
    for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1))
        ++days[mansions::SolarSign(d.toString(QStringLiteral("dd/MM")))];
    const int expected[13] = { 0, 31, 31, 31, 31, 32, 31, 30, 30, 29, 30, 29, 31 };
    for (int s = 0; s <= 12; ++s)
        EXPECT_EQ(days[s], expected[s]) << s;
}

TEST_F(Mansions, TripledListsAndTheRowsOfTheExamples)
{
    frmFalak* w = frmFalak::showWindow();
    ASSERT_EQ(w->List1->ListCount(), 84);
    EXPECT_EQ(w->List2->List(55), QStringLiteral("بطن الحوت"));
    EXPECT_EQ(w->List1->List(55), QStringLiteral("سعد غالب"));
    EXPECT_EQ(w->List2->List(28), QStringLiteral("الشرطان"));
    EXPECT_EQ(w->List1->List(56), QStringLiteral("نحس خالص"));

    // In each case row is text9 less one: List2's index counts from 0 while Text9 counts from 1,
    // so 55 selects row 54.
    struct Case {
        int sign, hijriDay;
        const char* text9;
        int row;
        const char* quality;
    } cases[] = {
        { 1, 1, "4", 3, "نحس غالب" },
        { 12, 30, "55", 54, "سعد غالب" },
        { 12, 4, "29", 28, "نحس خالص" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text9);
        const QDate d = dayWith(c.sign, c.hijriDay);
        ASSERT_TRUE(d.isValid());
        w->tCal1->setValue(d);
        EXPECT_EQ(w->Text9->Text(), QString::fromLatin1(c.text9));
        EXPECT_EQ(w->List2->ListIndex(), c.row);
        EXPECT_EQ(w->Label3->Caption(), QString::fromUtf8(c.quality));
        // Picking a day leaves the program in the Hijri calendar mode.
        EXPECT_EQ(DateFunctions::calendarMode(), CalendarMode::Hijri);
    }
}

TEST_F(Mansions, OffsetsOfTheStripShiftTheHijriDate)
{
    // Stored settings are deleted so that only the offset typed into the strip's Text1 below
    // shifts the date.
    RegEdit::DeleteSetting(RegEdit::SettingsKey);
    frmDate strip;
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    const QDate picked(2027, 3, 5);
    // The expected Hijri date is that of the picked day less the offset: with 9 it is the Hijri
    // date of 24 February 2027; the strip writes it as "dd MM" and Label2 as day, slash, then
    // ending with the year.
    for (int offset : { 0, 1, 9 }) {
        SCOPED_TRACE(offset);
        strip.Text1->setText(QString::number(offset));
        frmFalak* w = frmFalak::showWindow();
        w->tCal1->setValue(picked);
        const auto parts = hijri.partsFromDate(picked.addDays(-offset));
        const QString key = QStringLiteral("%1 %2").arg(parts.day, 2, 10, QChar(u'0')).arg(parts.month, 2, 10, QChar(u'0'));
        EXPECT_EQ(strip.Label3->Caption(), key);
        EXPECT_TRUE(w->Label2->Text().startsWith(key.left(2) + u'/'));
        EXPECT_TRUE(w->Label2->Text().endsWith(QString::number(parts.year)));
        w->close();
    }
}

TEST_F(Mansions, OpeningPausesTheClockAndClosingGivesTodaysKeyBack)
{
    RegEdit::DeleteSetting(RegEdit::SettingsKey);
    frmDate strip;
    // Timer1 is turned on first so that its being stopped by showWindow can be seen.
    strip.Timer1->setEnabled(true);
    strip.Timer1_Timer();
    const QString today = strip.Label3->Caption();
    frmFalak* w = frmFalak::showWindow();
    EXPECT_FALSE(strip.Timer1->Enabled());
    // The window opens on today, evaluated: same key as the clock's, the prompt replaced.
    EXPECT_EQ(strip.Label3->Caption(), today);
    EXPECT_NE(w->Label3->Caption(), QStringLiteral("اضغط على التاريخ المرغوب"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" تحويل من الميلادي للهجري "));
    EXPECT_TRUE(w->TimerA->Enabled());

    // A day other than today changes the strip's key and stops both blink timers; closing turns
    // Timer1 back on and its next tick brings back today's key.
    w->tCal1->setValue(QDate(2027, 1, 1));
    EXPECT_NE(strip.Label3->Caption(), today);
    EXPECT_FALSE(w->TimerA->Enabled());
    EXPECT_FALSE(w->TimerB->Enabled());
    w->close();
    EXPECT_TRUE(strip.Timer1->Enabled());
    strip.Timer1_Timer();
    EXPECT_EQ(strip.Label3->Caption(), today);

    // A fresh opening fills the lists anew, not on top of the old rows.
    w = frmFalak::showWindow();
    // Still 84 after a second opening, not 168.
    EXPECT_EQ(w->List2->ListCount(), 84);
}

TEST_F(Mansions, PickingTheShownDayEvaluatesNothing)
{
    frmFalak* w = frmFalak::showWindow();
    const int todayCell = w->tCal1->SelIndex();
    // Label1 emits no Change and Text9 keeps the marker, so pressing the cell already selected
    // evaluates nothing.
    QSignalSpy changes(w->Label1, &tk::TextBox::Change);
    w->Text9->setText(QStringLiteral("marker"));
    w->tCal1->labDayNo_MouseDown(todayCell);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(w->Text9->Text(), QStringLiteral("marker"));
    // The blink stops all the same.
    EXPECT_FALSE(w->TimerA->Enabled());
}

// Cells 0 to 41 are six rows of seven days. In November 2026 the 1st is a Sunday, so cell 0 is
// Monday 26 October, the 1st is cell 6, 1 December is cell 36 and cell 41 is 6 December.
TEST(MonthCalendar, GridStartsOnMondayWithGreyNeighbours)
{
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    tCal cal;
    struct Case {
        QDate month;
        QDate firstCell;
    } cases[] = {
        { QDate(2027, 2, 1), QDate(2027, 2, 1) },     // 1st on a Monday, 28 days: two grey rows of March
        { QDate(2026, 11, 1), QDate(2026, 10, 26) },  // 1st on a Sunday: six grey days before it
    };
    for (const Case& c : cases) {
        cal.setValue(c.month);
        EXPECT_EQ(cal.FirstCell(), c.firstCell);
        EXPECT_EQ(cal.labDayNo[0]->text(), c.firstCell.toString(QStringLiteral("dd")));
        EXPECT_EQ(cal.labDayNo[41]->text(), c.firstCell.addDays(41).toString(QStringLiteral("dd")));
    }
    // November 2026: 26-31 October and 1-6 December are grey.
    for (int cell : { 0, 5, 36, 41 })
        EXPECT_EQ(cal.labDayNo[cell]->palette().color(QPalette::WindowText), QColor(192, 192, 192)) << cell;
    // Cell 7 is 2 November, a day of the shown month, drawn in black.
    EXPECT_EQ(cal.labDayNo[7]->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    platform::Clock::clearFixed();
}

TEST(MonthCalendar, GreyCellReportsTheNeighbouringMonthAndStaysGregorianInHijriMode)
{
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    tCal cal;
    cal.setValue(QDate(2026, 11, 10));
    QList<QDate> got;
    QObject::connect(&cal, &tCal::DateChanged, [&](const QDate& d) { got.append(d); });
    DateFunctions::setCalendar(CalendarMode::Hijri);
    // Cell 0 reports 26 October, yet the shown month stays November and the pressed cell turns
    // red.
    cal.labDayNo_MouseDown(0);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QDate(2026, 10, 26));
    EXPECT_EQ(cal.CurMonth(), QDate(2026, 11, 1));
    EXPECT_EQ(cal.labDayNo[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The month label keeps the Gregorian year though the mode is Hijri.
    EXPECT_TRUE(cal.labMonth->text().endsWith(QStringLiteral("2026")));
    // Pressing the same cell again reports the same date again.
    cal.labDayNo_MouseDown(0);
    EXPECT_EQ(got.size(), 2);
    // The value is what was assigned, not the user's pick.
    EXPECT_EQ(cal.Value(), QDate(2026, 11, 10));
    platform::Clock::clearFixed();
}

TEST(MonthCalendar, StepKeepsTheCellNotTheDay)
{
    tCal cal;
    // Cell 0 is Monday 28 December 2026, so 1 January is cell 4 and 31 January cell 34.
    cal.setValue(QDate(2027, 1, 1));   // Friday: January 2027 begins in cell 4
    cal.labDayNo_MouseDown(34);         // 31 January
    QList<QDate> got;
    QObject::connect(&cal, &tCal::DateChanged, [&](const QDate& d) { got.append(d); });
    // Arrow 1 steps a month forward, arrow 0 a month back.
    cal.labUD_MouseDown(1, Qt::LeftButton);
    cal.labUD_MouseUp(1);
    ASSERT_EQ(got.size(), 1);
    // February 2027 begins on a Monday: cell 34 is 7 March, a grey day.
    EXPECT_EQ(got[0], QDate(2027, 3, 7));
    EXPECT_EQ(cal.SelIndex(), 34);
    EXPECT_FALSE(cal.MonthTimer->Enabled());
    EXPECT_FALSE(cal.UDshapeVisible[1]);
}

TEST(MonthCalendar, HoldingAnArrowRepeatsAtTheTicksOfItsButton)
{
    struct Case {
        Qt::MouseButton button;
        int interval;
        // With the left button the press steps once, tick 1 adds nothing and each later tick a
        // month; with the right button ticks 1 to 5 add nothing and ticks 6 and 7 a month each.
        int stepsAfterTicks[8];   // months stepped after the press and after ticks 1..7
    } cases[] = {
        { Qt::LeftButton, 200, { 1, 1, 2, 3, 4, 5, 6, 7 } },
        { Qt::RightButton, 5, { 1, 1, 1, 1, 1, 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        tCal cal;
        cal.setValue(QDate(2027, 6, 15));
        cal.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cal));
        // Pressed through the window, so that the button counts as held at each tick.
        const QPoint arrow = cal.labUD[1]->geometry().center();
        QTest::mousePress(cal.windowHandle(), c.button, {}, arrow);
        EXPECT_EQ(cal.MonthTimer->Interval(), c.interval);
        EXPECT_TRUE(cal.UDshapeVisible[1]);
        EXPECT_EQ(cal.CurMonth(), QDate(2027, 6 + c.stepsAfterTicks[0], 1));
        for (int tick = 1; tick <= 7; ++tick) {
            cal.MonthTimer_Timer();
            EXPECT_EQ(cal.CurMonth(), QDate(2027, 6, 1).addMonths(c.stepsAfterTicks[tick])) << tick;
        }
        QTest::mouseRelease(cal.windowHandle(), c.button, {}, arrow);
        EXPECT_FALSE(cal.MonthTimer->Enabled());
    }
}

TEST(MonthCalendar, StepsStopAtTheEndsOfTheDateRange)
{
    tCal cal;
    cal.setValue(QDate(9999, 12, 1));
    QSignalSpy spy(&cal, &tCal::DateChanged);
    cal.labUD_MouseDown(1, Qt::LeftButton);
    cal.labUD_MouseUp(1);
    // A forward step from December 9999 leaves the month as it was, and below a back step from
    // January 100 does the same.
    EXPECT_EQ(cal.CurMonth(), QDate(9999, 12, 1));
    cal.setValue(QDate(100, 1, 5));
    cal.labUD_MouseDown(0, Qt::LeftButton);
    cal.labUD_MouseUp(0);
    EXPECT_EQ(cal.CurMonth(), QDate(100, 1, 1));
}
