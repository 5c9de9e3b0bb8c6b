#pragma once
// A Gregorian month calendar: 42 day cells, Monday first, a month caption between two arrows that
// step the month (holding an arrow repeats), and the selected day in red. Every selection is announced
// through DateChanged.

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "toolkit/Controls.h"

class tCal : public QWidget {
    Q_OBJECT
public:
    explicit tCal(QWidget* parent = nullptr);

    QDate Value() const { return m_Value; }
    void setValue(const QDate& New_Value);

    // Mouse handlers of the children, by index as the cells and arrows are numbered.
    void labDayNo_MouseDown(int index);
    void labUD_MouseDown(int index, Qt::MouseButton button);
    void labUD_MouseUp(int index);
    void MonthTimer_Timer();

    // Read-only views for the window and for tests.
    QDate CurMonth() const { return m_CurMonth; }
    QDate FirstCell() const { return m_FirstCell; }
    int SelIndex() const { return m_SelIndex; }
    QDate SelDate() const { return m_SelDate; }

    QLabel* labUD[2];
    bool UDshapeVisible[2] = { false, false };
    QLabel* labMonth;
    QLabel* labDay[7];
    QLabel* labDayNo[42];
    tk::Timer* MonthTimer;

signals:
    void DateChanged(const QDate& dte);

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDate FirstOfMonth(const QDate& d) const;
    void ArrangeControls();
    void FillMonth();
    void MarkSelectedDay();
    // Month step that stays within the years 100 to 9999; false when it would leave them.
    bool stepMonth(int d);

    QDate m_CurMonth;
    QDate m_FirstCell;
    short m_SelIndex = 0;
    QDate m_SelDate;
    int m_TickCount = 0;
    short m_RepeatDelay = 1;
    short m_StepDir = 1;
    // The arrow held (-1 when none), with its button and the window whose blocking ends the hold.
    int m_HeldArrow = -1;
    Qt::MouseButton m_HeldButton = Qt::NoButton;
    QPointer<QWidget> m_HoldWindow;
    // Nothing stored: the date of serial value 0.
    QDate m_Value { 1899, 12, 30 };
};
