/*
 * Keeps the twelve Hijri month names in one function-local static list, built on the first call
 * and returned by reference on every call after that.
 */
#include "dateconv/HijriMonthNames.h"

namespace dateconv {

const QStringList& HijriMonthNames()
{
    static const QStringList names = {
        QStringLiteral("محرم"),
        QStringLiteral("صفر"),
        QStringLiteral("ربيع الأول"),
        QStringLiteral("ربيع الثاني"),
        QStringLiteral("جمادى الأولى"),
        QStringLiteral("جمادى الثانية"),
        QStringLiteral(" رجب"),
        QStringLiteral("شعبان"),
        QStringLiteral("رمضان"),
        QStringLiteral("شوال"),
        QStringLiteral("ذوالقعدة"),
        QStringLiteral("ذو الحجة"),
    };
    return names;
}

} // namespace dateconv
