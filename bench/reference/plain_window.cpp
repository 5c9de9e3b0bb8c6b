// The yardstick of the start-up timing: the least a Qt Widgets program does to put Arabic text on
// screen, a frameless window of five Arabic labels at the top of the screen, with nothing read or
// written. It reports its first paint as the program does.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/FirstPaintReport.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    auto* column = new QVBoxLayout(&window);
    for (const char* text : { "الأحد ١٢ رجب ١٤٤٨", "الفجر  الشروق  الظهر  المغرب", "04:14  05:36  11:27  05:27",
                              "الاثنين ٠٧ ديسمبر ٢٠٢٦", "تفاصيل أكثر" })
        column->addWidget(new QLabel(QString::fromUtf8(text), &window));
    window.move(0, 0);
    platform::FirstPaintReport::watch(&window);
    window.show();
    return app.exec();
}
