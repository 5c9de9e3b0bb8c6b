#pragma once
#include "platform/DateFunctions.h"

#include <QLocale>
#include <QList>

// The desktop's language for the names of a Hijri-to-Gregorian result, for as long as it lives.
class SystemLanguage {
public:
    explicit SystemLanguage(const QLocale& locale) { platform::DateFunctions::setSystemLocale(locale); }
    ~SystemLanguage() { platform::DateFunctions::setSystemLocale(QLocale::system()); }
};

// Desktop languages and how they name Saturday and June, the result of 4/12/1377.
struct DateLineLanguage {
    const char* what;
    QLocale system;
    const char* weekday;
    const char* month;
};

inline const QList<DateLineLanguage>& dateLineLanguages()
{
    static const QList<DateLineLanguage> cases = {
        { "English", QLocale(QLocale::English, QLocale::UnitedStates), "Saturday", "June" },
        { "bare C locale", QLocale::c(), "Saturday", "June" },
        { "German", QLocale(QLocale::German, QLocale::Germany), "Samstag", "Juni" },
        { "French", QLocale(QLocale::French, QLocale::France), "samedi", "juin" },
        { "Arabic, Saudi Arabia", QLocale(QLocale::Arabic, QLocale::SaudiArabia), "السبت", "يونيو" },
        { "Arabic, Iraq", QLocale(QLocale::Arabic, QLocale::Iraq), "السبت", "حزيران" },
    };
    return cases;
}
