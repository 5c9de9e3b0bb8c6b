#include "app/ArabicKeyboard.h"

namespace ArabicKeyboard {
// Placeholder until the XKB layout switch lands.
void SwitchKeyboard(const QString&) {}
} // namespace ArabicKeyboard
