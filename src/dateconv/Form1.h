#pragma once
#include "dateconv/ConversionWindow.h"

#include <QPointer>

// Converts a Gregorian date to the Hijri calendar; its results read as an Arabic date line.
class Form1 : public ConversionWindow {
    Q_OBJECT
public:
    // The one window; created (loaded afresh) when it is not open.
    static Form1* instance();
    static bool isOpen();

    tk::CommandButton* Command1 = nullptr;   // convert

    void Command1_Click();

protected:
    void showTwin() override;

private:
    Form1();
    static QPointer<Form1> s_instance;
};
