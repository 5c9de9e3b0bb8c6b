#pragma once
#include <QString>
#include <QStringList>

// The tables the lunar mansions window reckons with.
namespace mansions {

struct Mansion {
    const char16_t* name;
    const char16_t* quality;
};

// The 28 lunar mansions in order, each with its quality ("سعد خالص", "سعد غالب", "نحس خالص", "نحس غالب").
extern const Mansion MansionTable[28];

// The sign, 1 to 12, of a day key "dd/mm" (a leap year's 366 keys, "29/02" included); 0 for any other text.
int SolarSign(const QString& gregorianDayKey);

} // namespace mansions
