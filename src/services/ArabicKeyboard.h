#pragma once
#include <QString>

// Switches the keyboard to Arabic ("a") or back to English ("e") before the user types or copies.
namespace ArabicKeyboard {

void SwitchKeyboard(const QString& language);

} // namespace ArabicKeyboard
