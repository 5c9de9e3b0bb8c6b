/*
 * Converts a Hijri date typed into the window's boxes into a Christian-era date, using one window
 * that is created only when first asked for. The base ConversionWindow is built from a fixed
 * layout, colours, captions and starting values. The constructor wires the convert button to
 * cmdCount_Click, which passes the entered day, month and year to HijriToGregorian and hands the
 * result to showResult. showTwin brings up the Form1 window.
 */
#include "dateconv/Form2.h"

#include "dateconv/Form1.h"

// QPointer clears itself when the window is deleted, so instance() then builds a fresh window and
// isOpen() returns false.
QPointer<Form2> Form2::s_instance;

Form2* Form2::instance()
{
    if (!s_instance)
        s_instance = new Form2();
    return s_instance;
}

bool Form2::isOpen() { return !s_instance.isNull(); }

Form2::Form2()
    : ConversionWindow(Setup{
        QColor(238, 223, 191),
        QColor(0, 0, 0),
        5055,
        QStringLiteral("تحويل من هجري إلى ميلادي "),
        {638, 0, 6015, 495},
        {240, 720, 2055, 615},
        {2520, 720, 615, 615},
        {3480, 720, 1695, 615},
        {5520, 720, 1455, 615},
        QStringLiteral("التاريخ  الهجري المطلوب تحويله"),
        {1560, 1560, 3975, 1695},
        QStringLiteral("1377"), QStringLiteral("4"), QStringLiteral("12"),
        {120, 1560, 1455, 2655},
        {5640, 1560, 1335, 2655},
        1560,
        {QStringLiteral("تحويل من هجري إلى ميلادي"), QStringLiteral("تحويل من ميلادي إلى هجري")},
    })
{
    cmdCount = convertButton();
    setObjectName(QStringLiteral("Form2"));
    connect(cmdCount, &tk::CommandButton::Click, this, &Form2::cmdCount_Click);
    Form_Load();
}

void Form2::cmdCount_Click()
{
    const dateconv::GregorianResult r = dateconv::HijriToGregorian(enteredDay(), enteredMonth(), enteredYear());
    showResult(r.weekdayName, r.day, r.monthName, r.year, r.worksheet);
}

void Form2::showTwin() { Form1::instance()->showWindow(); }
