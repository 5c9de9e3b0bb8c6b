/*
 * Routes the program's message calls: a handler set through setShowHandler gets each message as a
 * Shown record, and without one the heading and text go to a plain message box; both paths return
 * 0.
 */
#include "app/MyMessage.h"

#include "platform/MsgBox.h"

namespace MyMessage {

namespace {
std::function<void(const Shown&)>& handler()
{
    static std::function<void(const Shown&)> h;
    return h;
}
} // namespace

void setShowHandler(std::function<void(const Shown&)> h) { handler() = std::move(h); }

int ShowMessage(const QString& MsgText, int, int MsgIcon, QString& MsgCaption, int, int MsgScrolled,
                const QString& MsgHeading, const QString&, int, int, int, int)
{
    // The caption is filled in the caller's own string, which is why MsgCaption is taken by
    // non-const reference.
    if (MsgCaption.isEmpty())
        MsgCaption = platform::ProgramTitle;
    if (handler()) {
        handler()(Shown { MsgText, MsgIcon, MsgCaption, MsgScrolled != 0, MsgHeading });
        return 0;
    }
    // Placeholder until the navy message window lands.
    platform::MsgBox(MsgHeading + QStringLiteral("\n\n") + MsgText, 0, MsgCaption);
    return 0;
}

} // namespace MyMessage
