#include "mansions/MansionTables.h"

#include <QDate>

namespace mansions {

const Mansion MansionTable[28] = {
    { u"الشرطان", u"نحس خالص" },    { u"البطين", u"نحس خالص" },     { u"الثريا", u"سعد خالص" },
    { u"الدبران", u"نحس غالب" },    { u"الهقعة", u"سعد غالب" },     { u"الهنعة", u"سعد غالب" },
    { u"الذراع", u"سعد غالب" },     { u"النثرة", u"سعد غالب" },     { u"الطرفة", u"نحس غالب" },
    { u"الجبهة", u"نحس غالب" },     { u"الزبرة", u"سعد غالب" },     { u"الصرفة", u"نحس غالب" },
    { u"العواء", u"سعد غالب" },     { u"السماك", u"سعد غالب" },     { u"الغفر", u"سعد خالص" },
    { u"الزبانا", u"نحس خالص" },    { u"الإكليل", u"نحس خالص" },    { u"القلب", u"نحس خالص" },
    { u"الشولة", u"نحس خالص" },     { u"النعايم", u"سعد خالص" },    { u"البلدة", u"نحس غالب" },
    { u"سعد الذابح", u"نحس خالص" }, { u"سعد بلع", u"نحس غالب" },    { u"سعد السعود", u"سعد خالص" },
    { u"سعد الأخبية", u"سعد خالص" },{ u"المقدم", u"سعد غالب" },     { u"المؤخر", u"سعد غالب" },
    { u"بطن الحوت", u"سعد غالب" },
};

namespace {
// First day (month, day) of each sign; a sign runs to the day before the next one's first day.
struct SignStart {
    int month, day, sign;
};
constexpr SignStart kStarts[] = {
    { 1, 21, 11 }, { 2, 19, 12 }, { 3, 21, 1 }, { 4, 21, 2 }, { 5, 22, 3 }, { 6, 22, 4 },
    { 7, 23, 5 },  { 8, 24, 6 },  { 9, 24, 7 }, { 10, 24, 8 }, { 11, 23, 9 }, { 12, 22, 10 },
};
} // namespace

int SolarSign(const QString& key)
{
    // Only the exact shape "dd/mm" of a day of a leap year is a key of the table.
    if (key.size() != 5 || key.at(2) != u'/')
        return 0;
    for (int i : { 0, 1, 3, 4 })
        if (!key.at(i).isDigit() || key.at(i).unicode() > 0x7F)
            return 0;
    const int day = key.left(2).toInt();
    const int month = key.mid(3, 2).toInt();
    if (!QDate(2000, month, day).isValid())
        return 0;
    int sign = 10;   // 1 to 20 January belong to the sign that began on 22 December
    for (const SignStart& s : kStarts)
        if (month > s.month || (month == s.month && day >= s.day))
            sign = s.sign;
    return sign;
}

} // namespace mansions
