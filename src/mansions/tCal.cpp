/*
 * Draws a month calendar of six weeks by seven days, with Monday first, and two arrow labels that
 * step the month back or forward. Clicks reach the widget through an event filter on its child
 * labels. A day click selects that date. An arrow press steps at once, then MonthTimer repeats the
 * step while the button is held. m_CurMonth feeds FillMonth, which sets the first cell, the
 * numbers and grey for days outside the month; MarkSelectedDay then paints the selection red and
 * emits DateChanged. DateFunctions' shared mode is set to Gregorian before date work.
 */
#include "mansions/tCal.h"

#include "services/Pictures.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "platform/DateFunctions.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"

using platform::CalendarMode;
using platform::DateFunctions;
using platform::px;

namespace {
const QColor kGrey(192, 192, 192);
// stepMonth refuses to move the month outside these bounds.
const QDate kFirstMonth(100, 1, 1);
const QDate kLastMonth(9999, 12, 1);

// The triangle's point lies at 20% or 80% of the width, and its base spans the middle half of the
// height.
QPixmap arrowGlyph(bool pointsLeft)
{
    const QSize size(px(165), px(240));
    const qreal w = size.width(), h = size.height();
    QPolygonF tri;
    if (pointsLeft)
        tri << QPointF(w * 0.2, h / 2) << QPointF(w * 0.8, h * 0.25) << QPointF(w * 0.8, h * 0.75);
    else
        tri << QPointF(w * 0.8, h / 2) << QPointF(w * 0.2, h * 0.25) << QPointF(w * 0.2, h * 0.75);
    return pictures::polygonOn(size, Qt::transparent, Qt::black, tri);
}

void setTextColour(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}
} // namespace

tCal::tCal(QWidget* parent)
    : QWidget(parent)
{
    // A calendar of days reads left to right with Monday first, whatever the window's direction.
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(px(2055), px(1980));

    for (int a = 0; a < 2; ++a) {
        labUD[a] = new QLabel(this);
        labUD[a]->setPixmap(arrowGlyph(a == 0));
        // Presses and releases on the arrows are handled in eventFilter, not by the label itself.
        labUD[a]->installEventFilter(this);
    }
    labMonth = new QLabel(this);
    labMonth->setFont(platform::font(platform::MsSansSerif, 8.25, true));
    labMonth->setAlignment(Qt::AlignCenter);
    labMonth->setForegroundRole(QPalette::WindowText);
    // Fixed names in Monday-first order, matching FillMonth's first cell, which is always a
    // Monday.
    static const char* const names[7] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    for (int k = 0; k < 7; ++k) {
        labDay[k] = new QLabel(QString::fromLatin1(names[k]), this);
        labDay[k]->setFont(platform::font("Tahoma", 6));
        labDay[k]->setAlignment(Qt::AlignCenter);
        labDay[k]->setAutoFillBackground(true);
        QPalette p = labDay[k]->palette();
        p.setColor(QPalette::Window, QColor(64, 64, 64));
        p.setColor(QPalette::WindowText, Qt::white);
        labDay[k]->setPalette(p);
    }
    for (int i = 0; i < 42; ++i) {
        labDayNo[i] = new QLabel(this);
        labDayNo[i]->setFont(platform::font("Tahoma", 8.25));
        labDayNo[i]->setAlignment(Qt::AlignCenter);
        labDayNo[i]->setAutoFillBackground(true);
        QPalette p = labDayNo[i]->palette();
        p.setColor(QPalette::Window, Qt::white);
        labDayNo[i]->setPalette(p);
        labDayNo[i]->installEventFilter(this);
    }
    MonthTimer = new tk::Timer(200, this);
    connect(MonthTimer, &tk::Timer::Tick, this, &tCal::MonthTimer_Timer);

    ArrangeControls();
    // Today becomes both the shown month and the selection.
    m_CurMonth = FirstOfMonth(DateFunctions::today());
    m_SelDate = DateFunctions::today();
    FillMonth();
    // Raised while the control is being created: no handler is connected yet.
    MarkSelectedDay();
}

void tCal::ArrangeControls()
{
    // The arrows sit at 45 and 1785 twips. paintEvent draws their highlights at 45 and 1830.
    labUD[0]->move(px(45), px(15));
    labUD[1]->move(px(1785), px(15));
    for (QLabel* l : labUD)
        l->adjustSize();
    tk::place(labMonth, 240, 45, 1620, 270);
    for (int k = 0; k < 7; ++k)
        tk::place(labDay[k], 15 + 285 * k, 315, 315, 180);
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 7; ++k)
            tk::place(labDayNo[7 * j + k], 45 + 285 * k, 525 + 240 * j, 255, 195);
}

void tCal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(kGrey);
    // Rows are 240 twips high starting below the header at 495, and columns are 285 twips wide.
    for (int i = 1; i <= 5; ++i)
        p.drawLine(px(15), px(495 + 240 * i), px(2040), px(495 + 240 * i));
    for (int i = 1; i <= 6; ++i)
        p.drawLine(px(15 + 285 * i), px(495), px(15 + 285 * i), px(1960));
    p.setPen(Qt::black);
    p.drawRect(0, 0, px(2040), px(1965));
    // The held arrow's highlight, drawn with an XOR pen over what lies beneath.
    static const int shapeLeft[2] = { 45, 1830 };
    for (int a = 0; a < 2; ++a) {
        if (!UDshapeVisible[a])
            continue;
        // The XOR pen inverts what lies beneath, so the arrow stays visible through its grey
        // highlight.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(kGrey);
        p.setBrush(kGrey);
        p.drawRect(platform::rectTw(shapeLeft[a], 45, 165, 240));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

bool tCal::eventFilter(QObject* watched, QEvent* event)
{
    // A modal box opening over the window (the strip's reminder of the new day), the window losing
    // activation or going away: the release may never come to the arrow, so the hold ends here.
    if (m_HeldArrow >= 0 && watched == m_HoldWindow) {
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            labUD_MouseUp(m_HeldArrow);
            break;
        default:
            break;
        }
        // The window still receives these events; the filter only watches them.
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        const bool press = event->type() == QEvent::MouseButtonPress;
        for (int a = 0; a < 2; ++a) {
            if (watched == labUD[a]) {
                if (press)
                    labUD_MouseDown(a, me->button());
                else
                    labUD_MouseUp(a);
                // The arrow's press and release are consumed, so the label does nothing else with
                // them.
                return true;
            }
        }
        // Only presses select a day. Releases on day labels pass through.
        if (press) {
            for (int i = 0; i < 42; ++i) {
                if (watched == labDayNo[i]) {
                    labDayNo_MouseDown(i);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QDate tCal::FirstOfMonth(const QDate& d) const
{
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    // For example, 20 May gives addDays(-19), which is 1 May.
    return d.addDays(1 - d.day());
}

void tCal::FillMonth()
{
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    // dayOfWeek runs from 1 (Monday) to 7. A month starting on a Wednesday (3) goes back two days,
    // so cell 0 is a Monday.
    m_FirstCell = m_CurMonth.addDays(-(m_CurMonth.dayOfWeek() - 1));
    labMonth->setText(DateFunctions::format(m_CurMonth, QStringLiteral("mmmm yyyy")));
    // The index lies outside 0–41 when the selected date is not in the grid. MarkSelectedDay
    // checks that range.
    m_SelIndex = static_cast<short>(m_FirstCell.daysTo(m_SelDate));
    for (int i = 0; i < 42; ++i) {
        const QDate d = m_FirstCell.addDays(i);
        labDayNo[i]->setText(DateFunctions::format(d, QStringLiteral("dd")));
        // Every number's colour is reset here, which clears the old red mark before
        // MarkSelectedDay paints the new one.
        setTextColour(labDayNo[i], d.month() == m_CurMonth.month() ? Qt::black : kGrey);
    }
}

void tCal::MarkSelectedDay()
{
    m_SelIndex = static_cast<short>(m_FirstCell.daysTo(m_SelDate));
    if (m_SelIndex >= 0 && m_SelIndex < 42)
        setTextColour(labDayNo[m_SelIndex], QColor(255, 0, 0));
    QDate dte = m_SelDate;
    // Emitted on every call, even when the date has not changed.
    emit DateChanged(dte);
}

void tCal::setValue(const QDate& New_Value)
{
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    m_Value = New_Value;
    m_CurMonth = FirstOfMonth(m_Value);
    m_SelDate = m_Value;
    FillMonth();
    MarkSelectedDay();
}

void tCal::labDayNo_MouseDown(int index)
{
    m_SelIndex = static_cast<short>(index);
    // A grey day from the next or previous month is selected without changing the month shown.
    m_SelDate = m_FirstCell.addDays(index);
    FillMonth();
    MarkSelectedDay();
}

bool tCal::stepMonth(int d)
{
    // m_CurMonth is always a first day, so adding months keeps day 1.
    const QDate next = m_CurMonth.addMonths(d);
    if (next < kFirstMonth || next > kLastMonth)
        return false;
    // FillMonth recomputes m_SelIndex, so the index is saved first. The selection stays in the
    // same grid cell: cell 17 of May becomes cell 17 of June.
    const short s = m_SelIndex;
    m_CurMonth = next;
    FillMonth();
    m_SelIndex = s;
    m_SelDate = m_FirstCell.addDays(s);
    MarkSelectedDay();
    return true;
}

void tCal::labUD_MouseDown(int index, Qt::MouseButton button)
{
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    UDshapeVisible[index] = true;
    update();
    if (button == Qt::LeftButton) {
        // Left button: ticks come every 200 ms and m_TickCount must pass 1, so repeats start at
        // the second tick (about 400 ms) and then come every 200 ms.
        m_RepeatDelay = 1;
        MonthTimer->setInterval(200);
    } else {
        // Other buttons: ticks come every 5 ms, and repeats start at the sixth tick (about 30 ms).
        m_RepeatDelay = 5;
        MonthTimer->setInterval(5);
    }
    // Arrow 0 (pointing left) steps back a month, and arrow 1 steps forward.
    m_StepDir = static_cast<short>(index == 0 ? -1 : 1);
    m_HeldArrow = index;
    m_HeldButton = button;
    m_HoldWindow = window();
    // Watching the top-level window lets eventFilter end the hold when the window is blocked,
    // deactivated or hidden.
    m_HoldWindow->installEventFilter(this);
    // The step may open a modal box at once; the hold then ends before it repeats.
    stepMonth(m_StepDir);
    // A handler of the first DateChanged may already have ended the hold through eventFilter,
    // leaving m_HeldArrow at -1, so the timer is not started.
    if (m_HeldArrow < 0)
        return;
    m_TickCount = 0;
    MonthTimer->setEnabled(true);
}

void tCal::labUD_MouseUp(int index)
{
    UDshapeVisible[index] = false;
    update();
    // Stopping the timer here means no further step runs after a release.
    MonthTimer->setEnabled(false);
    if (m_HoldWindow)
        m_HoldWindow->removeEventFilter(this);
    m_HoldWindow = nullptr;
    m_HeldArrow = -1;
    m_HeldButton = Qt::NoButton;
}

void tCal::MonthTimer_Timer()
{
    // A release that went elsewhere (to a box, to another program's grab) ends the hold too.
    if (m_HeldArrow >= 0 && !(QGuiApplication::mouseButtons() & m_HeldButton)) {
        labUD_MouseUp(m_HeldArrow);
        return;
    }
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    ++m_TickCount;
    if (m_TickCount > m_RepeatDelay)
        stepMonth(m_StepDir);
}
