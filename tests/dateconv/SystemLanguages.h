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

// Desktop languages and how they name Saturday, the weekday of 4/12/1377 (21 June 1958).
struct DateLineLanguage {
    const char* what;
    QLocale system;
    const char* weekday;
};

inline const QList<DateLineLanguage>& dateLineLanguages()
{
    static const QList<DateLineLanguage> cases = {
        { "English", QLocale(QLocale::English, QLocale::UnitedStates), "Saturday" },
        { "bare C locale", QLocale::c(), "Saturday" },
        { "German", QLocale(QLocale::German, QLocale::Germany), "Samstag" },
        { "French", QLocale(QLocale::French, QLocale::France), "samedi" },
        { "Arabic, Saudi Arabia", QLocale(QLocale::Arabic, QLocale::SaudiArabia), "السبت" },
        { "Arabic, Iraq", QLocale(QLocale::Arabic, QLocale::Iraq), "السبت" },
    };
    return cases;
}
