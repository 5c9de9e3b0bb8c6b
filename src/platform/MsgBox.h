#pragma once
#include <QString>
#include <functional>

// The platform's plain message box, called with the button-and-icon values the program uses.
namespace platform {

// The title every box shows when it names none of its own.
inline const QString ProgramTitle = QStringLiteral("برنامج تلفيرا");

enum MsgBoxStyle {
    vbOKOnly = 0,
    vbCancelTryContinue = 6,
    vbQuestionYesNo = 36,   // Yes and No with the question icon
    vbNoButtonSet = 10,     // no standard button set; shown with OK
};

enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7, vbTryAgain = 10, vbContinue = 11 };

struct MsgBoxCall {
    QString text;
    int style = 0;
    QString title;
};

// Shows the box modally and returns the button pressed. An empty title gives ProgramTitle.
// A path in the text goes through isolatedPath (AppPaths.h): the box then shows it on a
// left-to-right line of its own (several, when it is too long for one line of the box), the text
// before it above and the text after it below.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());

// Tests answer boxes without showing them. The handler gets the call (title already defaulted)
// and returns the button; pass an empty function to show real boxes again.
// The box's text as rich text when it holds a path (a left-to-right isolate), each path a
// left-to-right paragraph of its own; empty when it holds none and the box shows plain text.
QString messageBoxHtml(const QString& text);

using MsgBoxHandler = std::function<int(const MsgBoxCall&)>;
void setMsgBoxHandler(MsgBoxHandler handler);

} // namespace platform
