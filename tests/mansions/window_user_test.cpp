// The month calendar and the lunar mansions window driven with the mouse, as a user drives them,
// and what the window's texts look like in their boxes.
#include <gtest/gtest.h>

#include <QDialog>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "TestSupport.h"
#include "app/frmDate.h"
#include "mansions/MansionTables.h"
#include "mansions/frmFalak.h"
#include "mansions/tCal.h"
#include "platform/DateFunctions.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "services/RegEdit.h"

using platform::DateFunctions;

inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }

namespace {

const QColor kRed(255, 0, 0);
const QColor kNavy(0, 0, 128);

QColor textColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// 13 December 2026: December begins on a Tuesday, so cell 0 is 30 November and today is cell 13.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));

class CalendarByHand : public ::testing::Test {
protected:
    void SetUp() override { platform::Clock::setFixed(kNow); }
    void TearDown() override { platform::Clock::clearFixed(); }
};

class FalakByHand : public ::testing::Test {
protected:
    frmFalak* w = nullptr;
    void SetUp() override
    {
        platform::installFontSubstitutes();
        platform::Clock::setFixed(kNow);
        DateFunctions::setNamesLocale(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
        w = frmFalak::showWindow();
    }
    void TearDown() override
    {
        if (frmFalak* open = frmFalak::loaded()) {
            open->close();
            delete open;
        }
        platform::Clock::clearFixed();
    }
};

enum Press { Cell, Arrow, RightCell };

void press(tCal* cal, Press how, int index)
{
    switch (how) {
    case Cell: QTest::mouseClick(cal->labDayNo[index], Qt::LeftButton); break;
    case RightCell: QTest::mouseClick(cal->labDayNo[index], Qt::RightButton); break;
    case Arrow: QTest::mouseClick(cal->labUD[index], Qt::LeftButton); break;
    }
}

// Presses or releases an arrow through its window, as the mouse does, so that the program sees the
// button held until it is let go.
void arrowButton(tCal* cal, int index, bool down, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* window = cal->window();
    const QPoint at = cal->labUD[index]->mapTo(window, cal->labUD[index]->rect().center());
    if (down)
        QTest::mousePress(window->windowHandle(), button, {}, at);
    else
        QTest::mouseRelease(window->windowHandle(), button, {}, at);
}

} // namespace

TEST_F(CalendarByHand, PressesAndStepsReportTheirCells)
{
    tCal cal;
    cal.show();
    QList<QDate> got;
    QObject::connect(&cal, &tCal::DateChanged, [&](const QDate& d) { got.append(d); });
    struct Case {
        Press how;
        int index;
        QDate reported;
        QDate monthShown;
        int redCell;
    } cases[] = {
        { Cell, 20, QDate(2026, 12, 20), QDate(2026, 12, 1), 20 },
        { Arrow, 1, QDate(2027, 1, 17), QDate(2027, 1, 1), 20 },    // same cell of January's grid
        { Arrow, 0, QDate(2026, 12, 20), QDate(2026, 12, 1), 20 },
        { Cell, 0, QDate(2026, 11, 30), QDate(2026, 12, 1), 0 },    // a grey day: the month stays
        { Cell, 0, QDate(2026, 11, 30), QDate(2026, 12, 1), 0 },    // the same day again is reported again
        { RightCell, 41, QDate(2027, 1, 10), QDate(2026, 12, 1), 41 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported.toString(Qt::ISODate).toStdString());
        got.clear();
        press(&cal, c.how, c.index);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0], c.reported);
        EXPECT_EQ(cal.CurMonth(), c.monthShown);
        EXPECT_EQ(cal.SelIndex(), c.redCell);
        EXPECT_EQ(textColour(cal.labDayNo[c.redCell]), kRed);
        EXPECT_FALSE(cal.MonthTimer->Enabled());
        EXPECT_FALSE(cal.UDshapeVisible[0] || cal.UDshapeVisible[1]);
    }
}

TEST_F(CalendarByHand, HoldingAnArrowRepeatsUntilReleased)
{
    tCal cal;
    cal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cal));
    QSignalSpy spy(&cal, &tCal::DateChanged);
    arrowButton(&cal, 1, true);
    EXPECT_EQ(spy.count(), 1);   // one step at the press
    EXPECT_TRUE(cal.UDshapeVisible[1]);
    // Left button: steps again from the second 200 ms tick on.
    EXPECT_TRUE(testsupport::waitFor([&] { return spy.count() >= 2; }));
    arrowButton(&cal, 1, false);
    EXPECT_FALSE(cal.UDshapeVisible[1]);
    const int stepped = spy.count();
    EXPECT_EQ(cal.CurMonth(), QDate(2026, 12, 1).addMonths(stepped));
    testsupport::spin(500);
    EXPECT_EQ(spy.count(), stepped);
}

// A box that opens while an arrow is held (the strip's reminder of the new day) takes the release: the
// arrow never sees it, and the month must not step on by itself, one box after another.
TEST_F(FalakByHand, AHeldArrowStopsWhenAModalBoxOpens)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    tCal* cal = w->tCal1;
    QDate atOpen, atRelease;
    int boxes = 0;
    QObject::connect(cal, &tCal::DateChanged, w, [&] {
        // Half a second after the first step, as the strip's reminder timer opens its box.
        if (boxes++ > 0)
            return;
        QTimer::singleShot(500, w, [&] {
            QDialog box(w);
            box.setModal(true);
            QTimer::singleShot(0, &box, [&] { atOpen = cal->CurMonth(); });
            QTimer::singleShot(1200, &box, [&] {
                QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
                atRelease = cal->CurMonth();
                box.accept();
            });
            box.exec();
        });
    });
    const QDate pressed = cal->CurMonth();
    arrowButton(cal, 1, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return atRelease.isValid(); }, 10000));
    const QDate atClose = cal->CurMonth();
    testsupport::spin(600);
    EXPECT_GE(atOpen, pressed.addMonths(1));
    EXPECT_LE(atRelease, atOpen.addMonths(1)) << "stepped on behind the box";
    EXPECT_EQ(cal->CurMonth(), atClose) << "stepped on after the box";
    EXPECT_FALSE(cal->MonthTimer->Enabled());
    EXPECT_FALSE(cal->UDshapeVisible[1]);
}

// The hold ends when the button is let go anywhere, and when the window loses activation.
TEST_F(CalendarByHand, AHoldEndsWhenTheButtonIsNoLongerHeld)
{
    struct Case {
        const char* what;
        std::function<void(tCal&)> lose;
    } cases[] = {
        { "released over another window",
          [](tCal&) {
              QWidget other;
              other.show();
              QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
          } },
        { "the window deactivated",
          [](tCal& cal) {
              QEvent e(QEvent::WindowDeactivate);
              QCoreApplication::sendEvent(&cal, &e);
          } },
        { "the window hidden", [](tCal& cal) { cal.hide(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tCal cal;
        cal.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cal));
        arrowButton(&cal, 1, true);
        ASSERT_TRUE(cal.MonthTimer->Enabled());
        c.lose(cal);
        const QDate stopped = cal.CurMonth();
        testsupport::spin(700);
        EXPECT_LE(cal.CurMonth(), stopped.addMonths(1));
        EXPECT_FALSE(cal.MonthTimer->Enabled());
        EXPECT_FALSE(cal.UDshapeVisible[1]);
        // The pointer's button is up again for the next case.
        QTest::mouseRelease(cal.windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
    }
}

TEST_F(CalendarByHand, ValueReadsDayZeroUntilAssigned)
{
    tCal cal;
    cal.show();
    EXPECT_EQ(cal.Value(), QDate(1899, 12, 30));
    press(&cal, Cell, 20);
    EXPECT_EQ(cal.Value(), QDate(1899, 12, 30));
    cal.setValue(QDate(2027, 3, 5));
    press(&cal, Arrow, 1);
    EXPECT_EQ(cal.Value(), QDate(2027, 3, 5));
}

TEST_F(CalendarByHand, LooksAsDrawn)
{
    tCal cal;
    cal.resize(400, 400);
    EXPECT_EQ(cal.size(), platform::sizeTw(2055, 1980));
    struct Case {
        const char* what;
        QWidget* w;
        QRect place;       // in twips
        const char* family;
        double points;
        bool bold;
    } cases[] = {
        { "month", cal.labMonth, { 240, 45, 1620, 270 }, "MS Sans Serif", 8.25, true },
        { "Mon", cal.labDay[0], { 15, 315, 315, 180 }, "Tahoma", 6, false },
        { "Sun", cal.labDay[6], { 15 + 285 * 6, 315, 315, 180 }, "Tahoma", 6, false },
        { "cell 0", cal.labDayNo[0], { 45, 525, 255, 195 }, "Tahoma", 8.25, false },
        { "cell 41", cal.labDayNo[41], { 45 + 285 * 6, 525 + 240 * 5, 255, 195 }, "Tahoma", 8.25, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.w->geometry(), platform::rectTw(c.place.x(), c.place.y(), c.place.width(), c.place.height()));
        EXPECT_EQ(c.w->font().family(), QString::fromLatin1(c.family));
        EXPECT_DOUBLE_EQ(c.w->font().pointSizeF(), c.points);
        EXPECT_EQ(c.w->font().bold(), c.bold);
    }
    EXPECT_EQ(textColour(cal.labDay[3]), QColor(255, 255, 255));
    EXPECT_EQ(cal.labDay[3]->palette().color(QPalette::Window), QColor(64, 64, 64));
}

TEST_F(FalakByHand, BlinkHandsOverUntilTheFirstPress)
{
    struct Case {
        const char* what;
        Press how;
        int index;
        const char* label1;   // the date box afterwards
    } cases[] = {
        { "today's own cell", Cell, 13, "13/12/2026" },
        { "another day", Cell, 16, "16/12/2026" },
        { "next month", Arrow, 1, "10/01/2027" },   // cell 13 of January's grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (frmFalak* open = frmFalak::loaded()) {
            open->close();
            delete open;
        }
        w = frmFalak::showWindow();
        EXPECT_EQ(w->Label1->Text(), QStringLiteral("13/12/2026"));
        EXPECT_TRUE(w->TimerA->Enabled());
        EXPECT_TRUE(w->TimerB->Enabled());
        EXPECT_EQ(w->TimerA->Interval(), 500);
        EXPECT_EQ(w->TimerB->Interval(), 500);
        EXPECT_EQ(textColour(w->Label3), kRed);

        w->TimerA->fire();
        EXPECT_EQ(textColour(w->Label3), kRed);
        EXPECT_FALSE(w->TimerA->Enabled());
        EXPECT_TRUE(w->TimerB->Enabled());
        w->TimerB->fire();
        EXPECT_EQ(textColour(w->Label3), kNavy);
        EXPECT_TRUE(w->TimerA->Enabled());
        EXPECT_FALSE(w->TimerB->Enabled());

        const QString quality = w->Label3->Caption();
        press(w->tCal1, c.how, c.index);
        EXPECT_EQ(w->Label1->Text(), QString::fromLatin1(c.label1));
        EXPECT_FALSE(w->TimerA->Enabled());
        EXPECT_FALSE(w->TimerB->Enabled());
        testsupport::spin(700);
        // Steady from now on, in the colour it had at the press.
        EXPECT_EQ(textColour(w->Label3), kNavy);
        if (QString::fromLatin1(c.label1) == QStringLiteral("13/12/2026")) {
            EXPECT_EQ(w->Label3->Caption(), quality);
        }
    }
}

TEST_F(FalakByHand, PressedDaysShowTheirMansionQuality)
{
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    struct Case {
        Press how;
        int index;
        QDate day;
    } cases[] = {
        { Cell, 22, QDate(2026, 12, 22) },   // the first day of sign 10
        { Cell, 21, QDate(2026, 12, 21) },   // the last day of sign 9
        { Arrow, 1, QDate(2027, 1, 18) },
        { Cell, 0, QDate(2026, 12, 28) },    // a grey day of January's grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        press(w->tCal1, c.how, c.index);
        ASSERT_EQ(w->Label1->Text(), c.day.toString(QStringLiteral("dd/MM/yyyy")));
        // No strip is open, so no day offset: the Hijri date is the day's own.
        const int sign = mansions::SolarSign(c.day.toString(QStringLiteral("dd/MM")));
        const int hijriDay = hijri.partsFromDate(c.day).day;
        EXPECT_EQ(w->Text4->Text(), QString::number(sign));
        EXPECT_TRUE(w->Label2->Text().startsWith(QStringLiteral("%1/").arg(hijriDay, 2, 10, QChar(u'0'))));
        EXPECT_EQ(w->Label3->Caption(), QString::fromUtf16(mansions::MansionTable[(2 * sign + hijriDay) % 28].quality));
        EXPECT_EQ(DateFunctions::calendarMode(), platform::CalendarMode::Hijri);
    }
}

TEST_F(FalakByHand, StaticTextsStandWholeInTheirBoxes)
{
    w->show();
    QCoreApplication::processEvents();
    const QRect panel = w->Picture1->geometry();
    const int windowBottom = w->height();
    struct Case {
        const char* what;
        tk::MultiLineTextBox* box;
    } cases[] = { { "introduction", w->Text2 }, { "marriage note", w->Text3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument* doc = c.box->document();
        const int boxBottom = std::min(c.box->geometry().bottom(), windowBottom - 1);
        const qreal margin = doc->documentMargin();
        int lines = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QTextLayout* layout = b.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                if (line.textLength() == 0)
                    continue;
                ++lines;
                QTextCursor at(doc);
                at.setPosition(b.position() + line.textStart());
                const QRect caret = c.box->cursorRect(at);
                const QPoint topLeft = c.box->viewport()->mapTo(w, QPoint(int(margin + line.naturalTextRect().left()), caret.top()));
                const int bottom = topLeft.y() + int(line.height());
                EXPECT_LE(bottom, boxBottom) << b.text().toStdString();
                // Where the panel lies over the box, a line must end before it.
                if (c.box == w->Text2 && bottom > panel.top()) {
                    EXPECT_GT(topLeft.x(), panel.right() + 2) << b.text().toStdString();
                }
            }
        }
        EXPECT_GT(lines, 3);
    }
    // The introduction opens with the invocation behind 45 blanks.
    EXPECT_TRUE(w->Text2->Text().startsWith(QString(45, u' ') + QStringLiteral("بسم الله الرحمن الرحيم\n")));
    // The note is question 6 and names the seven ill-omened days of the month.
    const QString note = w->Text3->Text();
    EXPECT_TRUE(note.startsWith(QStringLiteral("مسألة 6")));
    EXPECT_TRUE(note.contains(QStringLiteral("الثالث والخامس والثالث عشر والسادس عشر والحادي والعشرون والرابع والعشرون والخامس والعشرون")));
    EXPECT_TRUE(note.trimmed().section(u'\n', -1).contains(QStringLiteral("كتاب النكاح")));
}

TEST_F(FalakByHand, StripRemindsOnlyOfANewKey)
{
    w->close();
    delete w;
    RegEdit::DeleteSetting(RegEdit::SettingsKey);
    frmDate strip;
    strip.Text1->setText(QStringLiteral("1"));
    strip.Timer1_Timer();
    const QString todayKey = strip.Label3->Caption();
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    // A day of the next Hijri year with the same Hijri day and month as 12 December 2026 (today less one).
    QDate sameKeyNextYear;
    const auto todayParts = hijri.partsFromDate(QDate(2026, 12, 12));
    for (QDate d(2027, 11, 1); d < QDate(2028, 1, 1); d = d.addDays(1)) {
        const auto p = hijri.partsFromDate(d);
        if (p.day == todayParts.day && p.month == todayParts.month)
            sameKeyNextYear = d.addDays(1);
    }
    ASSERT_TRUE(sameKeyNextYear.isValid());

    w = frmFalak::showWindow();
    struct Case {
        const char* what;
        std::function<void()> act;
        bool evaluates;        // the Hijri date and the quality are worked out anew
        bool remindersStart;   // the strip's reminder timer is started
    } cases[] = {
        { "another day", [&] { press(w->tCal1, Cell, 20); }, true, true },
        { "back to today", [&] { press(w->tCal1, Cell, 13); }, true, true },
        { "a day of another year with today's key", [&] { w->tCal1->setValue(sameKeyNextYear); }, true, false },
        { "the same day again", [&] { w->tCal1->setValue(sameKeyNextYear); }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strip.Timer2->setEnabled(false);
        w->Label2->setText(QStringLiteral("marker"));
        c.act();
        EXPECT_EQ(w->Label2->Text() != QStringLiteral("marker"), c.evaluates);
        EXPECT_EQ(strip.Timer2->Enabled(), c.remindersStart);
        EXPECT_FALSE(strip.Timer1->Enabled());
    }
    EXPECT_EQ(strip.Label3->Caption(), todayKey);
    // A new offset in the strip changes nothing here until another day is picked.
    const QString hijri5 = w->Label2->Text();
    strip.Text1->setText(QStringLiteral("5"));
    EXPECT_EQ(w->Label2->Text(), hijri5);
    press(w->tCal1, Cell, 20);
    EXPECT_TRUE(w->Label2->Text().startsWith(
        QStringLiteral("%1/").arg(hijri.partsFromDate(w->tCal1->SelDate().addDays(-5)).day, 2, 10, QChar(u'0'))));
    strip.Text1->setText(QStringLiteral("1"));
    strip.Timer2->setEnabled(false);
    w->close();
    delete w;
    w = nullptr;
}
