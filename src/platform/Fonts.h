#pragma once
#include <QFont>

namespace platform {

// The layouts name the fonts of the system they were drawn on; these map them to Debian's Arabic fonts.
inline constexpr const char* TraditionalArabic = "Traditional Arabic";
inline constexpr const char* MsSansSerif = "MS Sans Serif";

// Registers the substitutes ("Traditional Arabic" -> Amiri, "MS Sans Serif" -> Noto Sans Arabic UI, DejaVu Sans).
void installFontSubstitutes();

// A font by the name the layouts use, in points; bold where asked.
QFont font(const char* family, double pointSize, bool bold = false);

} // namespace platform
