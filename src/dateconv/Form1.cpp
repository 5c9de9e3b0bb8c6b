/*
 * The Gregorian-to-Hijri window: a single instance, held in a QPointer and built from its own
 * Setup of places, colours and texts, then filled by Form_Load. A click on the convert button
 * reads the entry boxes, converts through GregorianToHijri and shows the result; picking the
 * second direction brings up the twin window.
 */
#include "dateconv/Form1.h"

#include "dateconv/Form2.h"

QPointer<Form1> Form1::s_instance;

Form1* Form1::instance()
{
    // The QPointer turns null once the closed window is deleted, so the next call builds and loads
    // a fresh window.
    if (!s_instance)
        s_instance = new Form1();
    return s_instance;
}

bool Form1::isOpen() { return !s_instance.isNull(); }

Form1::Form1()
    : ConversionWindow(Setup{
        QColor(58, 110, 165),     // the classic desktop blue the window was drawn against
        QColor(255, 255, 255),
        5070,
        QStringLiteral("تحويل من ميلادي إلى هجري"),
        {480, 0, 6015, 495},
        {4680, 840, 2055, 615},
        {3840, 840, 615, 615},
        {2040, 840, 1695, 615},
        {480, 840, 1455, 615},
        QStringLiteral("التاريخ  الميلادي المطلوب تحويله"),
        {1680, 1560, 3975, 1695},
        QStringLiteral("1958"), QStringLiteral("21"), QStringLiteral("6"),
        {240, 1680, 1455, 2655},
        {5760, 1680, 1335, 2655},
        1680,
        {QStringLiteral("تحويل من ميلادي إلى هجري"), QStringLiteral("تحويل من هجري إلى ميلادي")},
    })
{
    Command1 = convertButton();
    setObjectName(QStringLiteral("Form1"));
    connect(Command1, &tk::CommandButton::Click, this, &Form1::Command1_Click);
    Form_Load();
}

void Form1::Command1_Click()
{
    const dateconv::HijriResult r = dateconv::GregorianToHijri(enteredDay(), enteredMonth(), enteredYear());
    showResult(r.weekdayName, r.day, r.monthName, r.year, r.worksheet);
}

void Form1::showTwin() { Form2::instance()->showWindow(); }
