#include "platform/DateFunctions.h"

#include <QFile>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
CalendarMode g_mode = CalendarMode::Gregorian;
std::optional<QDateTime> g_fixedNow;
QString g_clockFile;
std::optional<QLocale> g_namesLocale;
std::optional<QLocale> g_systemLocale;

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

// The time written in the clock file, read at every reading of the clock. Only a regular file of
// a line's length is read: anything else put there (a pipe with no writer, a device that never ends,
// a file far too long) gives nothing rather than holding the clock up.
std::optional<QDateTime> timeInClockFile(const QString& path)
{
    // Longer than any ISO date and time with its zone, surrounding blanks allowed.
    constexpr ssize_t kMost = 64;
    // Not blocking: the open of a pipe would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    char text[kMost + 1];
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMost) {
        // One more byte than the most it takes, to see a file that grew past it meanwhile.
        ssize_t n = 0;
        got = 0;
        while (got <= kMost && (n = ::read(fd, text + got, size_t(kMost + 1 - got))) > 0)
            got += n;
        if (n < 0 || got > kMost)
            got = -1;
    }
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(QByteArray(text, got).trimmed()), Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}
} // namespace

void DateFunctions::setCalendar(CalendarMode mode) { g_mode = mode; }
CalendarMode DateFunctions::calendarMode() { return g_mode; }

QCalendar DateFunctions::calendar()
{
    // Built once: the clock formats several dates every second.
    static const QCalendar hijri(QCalendar::System::IslamicCivil);
    static const QCalendar gregorian(QCalendar::System::Gregorian);
    return g_mode == CalendarMode::Hijri ? hijri : gregorian;
}

QDateTime DateFunctions::now() { return Clock::now(); }
QDate DateFunctions::today() { return Clock::now().date(); }

QLocale DateFunctions::systemLocale()
{
    if (g_systemLocale)
        return *g_systemLocale;
    static const QLocale sys = QLocale::system();
    return sys;
}

void DateFunctions::setSystemLocale(const QLocale& locale) { g_systemLocale = locale; }

QLocale DateFunctions::namesLocale()
{
    if (g_namesLocale)
        return *g_namesLocale;
    // The strip is Arabic throughout; a non-Arabic desktop still gets Arabic day and month names.
    static const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    const QLocale sys = systemLocale();
    return sys.language() == QLocale::Arabic ? sys : arabic;
}

void DateFunctions::setNamesLocale(const QLocale& locale) { g_namesLocale = locale; }

int DateFunctions::day(const QDate& date) { return calendar().partsFromDate(date).day; }
int DateFunctions::month(const QDate& date) { return calendar().partsFromDate(date).month; }
int DateFunctions::year(const QDate& date) { return calendar().partsFromDate(date).year; }

QDate DateFunctions::fromParts(int year, int month, int day) { return calendar().dateFromParts(year, month, day); }

int DateFunctions::daysInMonth(int year, int month) { return calendar().daysInMonth(month, year); }

QDate DateFunctions::addMonths(const QDate& date, int months)
{
    if (!date.isValid())
        return {};
    return date.addMonths(months, calendar());
}

QDate DateFunctions::parseDate(const QString& text)
{
    const QString t = text.trimmed();
    QStringList parts = t.split(u'/');
    if (parts.size() != 3)
        parts = t.split(u'-');
    if (parts.size() != 3)
        parts = t.split(u'.');
    if (parts.size() != 3)
        return {};
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].trimmed().toInt(&okD);
    const int m = parts[1].trimmed().toInt(&okM);
    const int y = parts[2].trimmed().toInt(&okY);
    if (!okD || !okM || !okY)
        return {};
    return fromParts(y, m, d);
}

QString DateFunctions::format(const QDate& date, const QString& pattern)
{
    if (!date.isValid())
        return {};
    const QCalendar cal = calendar();
    const QCalendar::YearMonthDay ymd = cal.partsFromDate(date);
    const QLocale loc = namesLocale();
    QString out;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    auto run = [&](QChar c) {
        qsizetype k = 0;
        while (i + k < n && pattern.at(i + k).toLower() == c)
            ++k;
        return k;
    };
    while (i < n) {
        const QChar c = pattern.at(i).toLower();
        if (c == u'd') {
            const qsizetype k = run(u'd');
            if (k >= 4) out += loc.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (k == 3) out += loc.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (k == 2) out += twoDigits(ymd.day);
            else out += QString::number(ymd.day);
            i += k;
        } else if (c == u'm') {
            const qsizetype k = run(u'm');
            if (k >= 4) out += cal.monthName(loc, ymd.month, ymd.year, QLocale::LongFormat);
            else if (k == 3) out += cal.monthName(loc, ymd.month, ymd.year, QLocale::ShortFormat);
            else if (k == 2) out += twoDigits(ymd.month);
            else out += QString::number(ymd.month);
            i += k;
        } else if (c == u'y') {
            const qsizetype k = run(u'y');
            if (k >= 3) out += QString::number(ymd.year).rightJustified(4, u'0');
            else out += twoDigits(ymd.year % 100);
            i += k;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

QDateTime Clock::now()
{
    if (!g_clockFile.isEmpty()) {
        if (const std::optional<QDateTime> at = timeInClockFile(g_clockFile))
            g_fixedNow = at;
    }
    return g_fixedNow ? *g_fixedNow : QDateTime::currentDateTime();
}
void Clock::setFixed(const QDateTime& at) { g_fixedNow = at; }
void Clock::setFixedFromFile(const QString& path)
{
    g_clockFile = path;
    now();
}
void Clock::clearFixed()
{
    g_fixedNow.reset();
    g_clockFile.clear();
}

} // namespace platform
