#include "platform/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
MsgBoxHandler& handler()
{
    static MsgBoxHandler h;
    return h;
}
} // namespace

void setMsgBoxHandler(MsgBoxHandler h) { handler() = std::move(h); }

int MsgBox(const QString& text, int style, const QString& title)
{
    MsgBoxCall call { text, style, title.isEmpty() ? ProgramTitle : title };
    if (handler())
        return handler()(call);

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title);
    box.setText(text);
    box.setLayoutDirection(Qt::RightToLeft);
    const int buttons = style & 0x0F;
    const int icon = style & 0xF0;
    if (icon == 16) box.setIcon(QMessageBox::Critical);
    else if (icon == 32) box.setIcon(QMessageBox::Question);
    else if (icon == 48) box.setIcon(QMessageBox::Warning);
    else if (icon == 64) box.setIcon(QMessageBox::Information);

    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* tryAgain = nullptr;
    QAbstractButton* cont = nullptr;
    switch (buttons) {
    case 4:
        yes = box.addButton(QStringLiteral("نعم"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("لا"), QMessageBox::NoRole);
        break;
    case 6:
        cancel = box.addButton(QStringLiteral("إلغاء الأمر"), QMessageBox::RejectRole);
        tryAgain = box.addButton(QStringLiteral("إعادة المحاولة"), QMessageBox::AcceptRole);
        cont = box.addButton(QStringLiteral("متابعة"), QMessageBox::AcceptRole);
        break;
    default:
        // Values with no standard button set (such as 10) fall back to a single OK.
        box.addButton(QStringLiteral("موافق"), QMessageBox::AcceptRole);
        break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes) return vbYes;
    if (clicked && clicked == no) return vbNo;
    if (clicked && clicked == cancel) return vbCancel;
    if (clicked && clicked == tryAgain) return vbTryAgain;
    if (clicked && clicked == cont) return vbContinue;
    return (buttons == 4) ? vbNo : vbOK;
}

} // namespace platform
