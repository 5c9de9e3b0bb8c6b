#pragma once
#include <QString>
#include <functional>

// Clipboard and the desktop's "open this file" verb.
namespace platform {

void clipboardClear();
// Puts the text on the clipboard with LF line ends (CR LF and a lone CR become LF).
void clipboardSetText(const QString& text);
QString clipboardText();

// Opens a file with the application the desktop associates with it; false when nothing could be started.
bool openWithDesktop(const QString& path);
// Tests record what would be opened instead of starting a viewer.
void setOpenHandler(std::function<bool(const QString&)> handler);

} // namespace platform
