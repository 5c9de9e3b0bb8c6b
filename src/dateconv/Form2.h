#pragma once
#include "dateconv/ConversionWindow.h"

#include <QPointer>

// Converts a Hijri date to the Christian era; its results read as an English date line.
class Form2 : public ConversionWindow {
    Q_OBJECT
public:
    static Form2* instance();
    static bool isOpen();

    tk::CommandButton* cmdCount = nullptr;   // convert

    void cmdCount_Click();

protected:
    void showTwin() override;

private:
    Form2();
    static QPointer<Form2> s_instance;
};
