/*
 * Shows the program's own message box by filling a frmMSGBOX from the arguments and running it
 * modally, or, when a handler has been set with setShowHandler, passes a Shown record to that
 * handler and opens no window. The handler lives in one function-local static used by both
 * functions. When asked, every enabled top-level window is disabled before the box runs and
 * enabled again after it closes. ShowMessage returns 0 on every path.
 */
#include "services/MyMessage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>

#include "platform/ClockBoxes.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "services/frmMSGBOX.h"
#include "toolkit/Controls.h"
#include "toolkit/Placement.h"

namespace MyMessage {

namespace {
// A function-local static, so the handler exists on first use; an empty function means real boxes
// are shown.
std::function<void(const Shown&)>& handler()
{
    static std::function<void(const Shown&)> h;
    return h;
}
} // namespace

void setShowHandler(std::function<void(const Shown&)> h) { handler() = std::move(h); }

int ShowMessage(const QString& MsgText, int, int MsgIcon, QString& MsgCaption, int MsgDisableForms, int MsgScrolled,
                const QString& MsgHeading, const QString& MsgSubHeading, int, int, int MsgTop, int MsgLeft)
{
    // MsgCaption is taken by reference, so an empty caption is replaced in the caller's own
    // string, and this happens before the handler so tests see the filled title.
    if (MsgCaption.isEmpty())
        MsgCaption = platform::ProgramTitle;
    if (handler()) {
        // The second, ninth and tenth arguments are not read; with a handler set, no window is
        // disabled and no box is built.
        handler()(Shown { MsgText, MsgIcon, MsgCaption, MsgScrolled != 0, MsgHeading });
        return 0;
    }

    // Windows disabled for the box are enabled again when it has closed: nothing else would.
    QList<QPointer<QWidget>> disabled;
    // Only the value 1 disables windows; any other value leaves them as they are.
    if (MsgDisableForms == 1) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QApplication::processEvents();
            // Only windows enabled now are recorded, so a window that was already disabled stays
            // disabled afterwards.
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                disabled.append(w);
            }
        }
    }

    frmMSGBOX box;
    const QColor back = box.palette().color(QPalette::Window);
    // Both text areas take the window's colour as their base, so the text sits on the box's own
    // background.
    for (QTextEdit* area : { box.lblMessage, box.lblscrollbars }) {
        QPalette p = area->palette();
        p.setColor(QPalette::Base, back);
        area->setPalette(p);
    }
    box.Label1->clear();
    if (!MsgHeading.isEmpty())
        box.Label1->setText(MsgHeading);
    box.Label2->clear();
    if (!MsgSubHeading.isEmpty())
        box.Label2->setText(MsgSubHeading);
    // The scrolled area is moved to the plain label's place, so either one appears in the same
    // spot.
    box.lblscrollbars->move(box.lblMessage->pos());
    if (MsgScrolled != 0) {
        box.lblMessage->hide();
        box.lblscrollbars->show();
        frmMSGBOX::putText(box.lblscrollbars, MsgText);
    } else {
        box.lblMessage->show();
        box.lblscrollbars->hide();
        frmMSGBOX::putText(box.lblMessage, MsgText);
    }
    box.setWindowTitle(MsgCaption);
    // An icon number outside the twelve shows the default picture.
    if (MsgIcon >= 1 && MsgIcon <= 12)
        box.Picture1->setPicture(box.Image1[MsgIcon - 1]->pixmap());
    else
        box.Picture1->setPicture(box.Picture2->pixmap());
    // -1 means not given; the box is centred first so a coordinate left at -1 keeps its centred
    // value, and a given one is converted by platform::px and added to the monitor's corner.
    if (MsgTop != -1 || MsgLeft != -1) {
        // A given top or left counts from the corner of the monitor the program opens on.
        tk::centreOnScreen(&box);
        QPoint at = box.pos();
        const QRect screen = tk::homeGeometry();
        if (MsgTop != -1)
            at.setY(screen.top() + platform::px(MsgTop));
        if (MsgLeft != -1)
            at.setX(screen.left() + platform::px(MsgLeft));
        box.move(at);
    }
    box.setWindowModality(Qt::ApplicationModal);
    platform::prepareBox(&box);
    // exec blocks until the box is closed, so the windows are enabled again only after that.
    box.exec();

    for (const QPointer<QWidget>& w : disabled) {
        if (w)
            w->setEnabled(true);
    }
    return 0;
}

} // namespace MyMessage
