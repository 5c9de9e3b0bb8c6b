/*
 * Maps the font names the layouts use to installed Arabic fonts through Qt's substitution table,
 * and builds fonts by those names.
 */
#include "platform/Fonts.h"

#include <QStringList>

namespace platform {

void installFontSubstitutes()
{
    // Substitutes are tried in the order listed, so DejaVu Sans serves only when neither Arabic
    // font is found.
    QFont::insertSubstitutions(QString::fromLatin1(TraditionalArabic),
                               QStringList() << QStringLiteral("Amiri") << QStringLiteral("Noto Naskh Arabic") << QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitutions(QString::fromLatin1(MsSansSerif),
                               QStringList() << QStringLiteral("Noto Sans Arabic UI") << QStringLiteral("Noto Sans Arabic") << QStringLiteral("DejaVu Sans"));
}

QFont font(const char* family, double pointSize, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace platform
