/*
 * Builds the texts of the monthly tables window from what the caller hands in: the chooser items,
 * the slices of a city's lines that each Gregorian item takes, a time row cut from one line, the
 * titles, and the tables joined with CR LF. The functions keep no state between calls. Both
 * choosers are read by index: 0 is the header entry, and in these titles 13 is the last,
 * all-months item. The window builds a title first and then passes it on to timeTable.
 */
#include "occasions/MonthlyTables.h"

#include "dateconv/HijriMonthNames.h"

namespace occasions {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kAllMonths = QStringLiteral("جميع الشهور");

// This window's own headings: its spelling of some months differs from the month rows' headings.
const char16_t* const kAllMonthsHeadings[12] = {
    u"مناسبات شهر محرم",         u"مناسبات شهر صفر",          u"مناسبات شهر ربيع الأول",
    u"مناسبات شهر ربيع الثاني",  u"مناسبات شهر جمادى الأولى", u"مناسبات شهر جمادى الثانية",
    u"مناسبات شهر رجب",          u"مناسبات شهر شعبان",        u"مناسبات شهر رمضان",
    u"مناسبات شهر شوال",         u"مناسبات شهر ذوالقعدة",     u"مناسبات شهر ذو الحجة",
};
} // namespace

// Each first is the sum of the counts before it: March starts at 60 = 31 + 29, and December ends
// at 335 + 31 = 366. The header item takes no lines, and the last item takes all 366.
const std::array<MonthRowRange, 14> MonthRowRanges = { {
    { u"نتيجة الصلاة لشهر", 0, 0 },
    { u"يناير", 0, 31 },
    { u"فبراير", 31, 29 },
    { u"مارس", 60, 31 },
    { u"أبريل", 91, 30 },
    { u"مايو", 121, 31 },
    { u"يونيو", 152, 30 },
    { u"يوليو", 182, 31 },
    { u"أغسطس", 213, 31 },
    { u"سبتمبر", 244, 30 },
    { u"أكتوبر", 274, 31 },
    { u"نوفمبر", 305, 30 },
    { u"ديسمبر", 335, 31 },
    { u"جميع الشهور", 0, 366 },
} };

QStringList gregorianChooserItems()
{
    QStringList items;
    for (const MonthRowRange& r : MonthRowRanges)
        items << QString::fromUtf16(r.item);
    return items;
}

QStringList hijriChooserItems()
{
    // The header comes first, then the month names, then "جميع الشهور" as the last item.
    return QStringList { QStringLiteral("المناسبات لشهر") } + dateconv::HijriMonthNames() + QStringList { kAllMonths };
}

QString timeRow(const QString& line, int cityNameLength)
{
    // The city name and the "." are skipped. With "Paris" (length 5), "Paris.05:12 …" is cut from
    // position 6, and a line shorter than that gives an empty row.
    return line.mid(cityNameLength + 1, 200);
}

QString timeTitle(int index, const QString& item, const QString& city)
{
    // Index 13 is the last of the fourteen Gregorian items, the whole year.
    if (index == 13)
        return QStringLiteral("أوقات الصلاة لجميع الشهور لمدينة ") + city;
    return QStringLiteral("أوقات الصلاة لشهر ") + item + QStringLiteral(" لمدينة ") + city;
}

QString timeTable(const QString& title, const QStringList& rows)
{
    return title + kCrLf + TimeColumnHeading + kCrLf + rows.join(kCrLf);
}

QString occasionTitle(int index, const QString& item)
{
    if (index == 13)
        return QStringLiteral("مناسبات جميع الشهور");
    return QStringLiteral("مناسبات شهر ") + item;
}

QString allMonthsHeading(int month)
{
    // Any number outside 1..12 gives an empty heading rather than reading past the array.
    return month >= 1 && month <= 12 ? QString::fromUtf16(kAllMonthsHeadings[month - 1]) : QString();
}

QString allMonthsOccasionText(const std::function<QString(int month)>& monthText)
{
    QString text;
    for (int m = 1; m <= 12; ++m) {
        // The separator goes before every month but the first, so nothing follows the twelfth
        // text.
        if (m > 1)
            text += kCrLf;
        text += allMonthsHeading(m) + kCrLf + monthText(m);
    }
    return text;
}

} // namespace occasions
