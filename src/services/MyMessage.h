#pragma once
#include <QString>
#include <functional>

// The program's own modal message box (navy, with a heading band), used for reminders and occasion lists.
namespace MyMessage {

int ShowMessage(const QString& MsgText, int MsgReserved1, int MsgIcon, QString& MsgCaption, int MsgDisableForms,
                int MsgScrolled, const QString& MsgHeading, const QString& MsgSubHeading, int MsgReserved2,
                int MsgReserved3, int MsgTop, int MsgLeft);

struct Shown {
    QString text;
    int icon = 0;
    QString caption;
    bool scrolled = false;
    QString heading;
};
// Tests see each box instead of a modal window; pass an empty function to show real boxes again.
void setShowHandler(std::function<void(const Shown&)> handler);

} // namespace MyMessage
