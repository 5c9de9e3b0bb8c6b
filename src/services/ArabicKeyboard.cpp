/*
 * Switches layout by stepping. For "a", in any case, it steps forward only while US English is
 * active; for "e" it steps back only while another layout is active. Other codes, or a current
 * layout that cannot be read, change nothing.
 */
#include "services/ArabicKeyboard.h"

#include "platform/XkbLayouts.h"

namespace ArabicKeyboard {

void SwitchKeyboard(const QString& language)
{
    const QString code = language.toLower();
    platform::KeyboardLayouts& layouts = platform::keyboardLayouts();
    uint32_t current = 0;
    if (code == QLatin1String("a")) {
        if (layouts.currentLayout(&current) && current == platform::LayoutUsEnglish)
            layouts.activateNext();
    } else if (code == QLatin1String("e")) {
        if (layouts.currentLayout(&current) && current != platform::LayoutUsEnglish)
            layouts.activatePrevious();
    }
}

} // namespace ArabicKeyboard
