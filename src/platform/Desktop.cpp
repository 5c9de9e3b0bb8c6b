#include "platform/Desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace platform {

namespace {
std::function<bool(const QString&)>& openHandler()
{
    static std::function<bool(const QString&)> h;
    return h;
}
} // namespace

void clipboardClear()
{
    if (auto* cb = QGuiApplication::clipboard())
        cb->clear();
}

void clipboardSetText(const QString& text)
{
    // The program's texts end their lines in CR LF as its files do; on this desktop a CR that
    // reaches the clipboard is pasted as a character of its own ("^M" in terminals and editors).
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lf.replace(u'\r', u'\n');
    if (auto* cb = QGuiApplication::clipboard())
        cb->setText(lf);
}

QString clipboardText()
{
    auto* cb = QGuiApplication::clipboard();
    return cb ? cb->text() : QString();
}

void setOpenHandler(std::function<bool(const QString&)> handler) { openHandler() = std::move(handler); }

bool openWithDesktop(const QString& path)
{
    if (openHandler())
        return openHandler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
