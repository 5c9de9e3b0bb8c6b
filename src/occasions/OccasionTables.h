#pragma once
// The occasion content the program carries: the reminder table that the strip tests each new Hijri
// day key against, the twelve month lists of occasions, and the keys of the days that have occasions.
// The content lives in data/ (compiled in) and is read once; nothing changes it at run time.

#include <QList>
#include <QSet>
#include <QString>

namespace occasions {

enum class RowKind { MonthList, DayReminder };

// One row of the reminder table.
struct DayOccasionEntry {
    QString key;        // a HijriDayKey, "dd mm"
    RowKind kind = RowKind::DayReminder;
    int month = 0;      // month rows: the Hijri month 1..12; day rows: 0
    QString heading;    // month rows: the month's heading; day rows: "مناسبات اليوم"
    QString text;       // month rows: the month's occasion list; day rows: one line or two joined by CR LF
    // Month lists are long and shown with a scroll bar; a day reminder is a line or two.
    bool scrolled() const { return kind == RowKind::MonthList; }
};

class OccasionTables {
public:
    static const OccasionTables& instance();

    // The rows in the order the reminder pass tests them: twelve month rows, then the day rows.
    const QList<DayOccasionEntry>& dayOccasionTable() const { return m_rows; }
    // The rows whose key is exactly this text, in table order.
    QList<DayOccasionEntry> rowsForKey(const QString& key) const;

    // The occasion list of Hijri month 1..12, lines ending in CR LF; empty for any other number.
    QString monthOccasionText(int month) const;
    // The heading of the month's row ("مناسبات شهر محرم الحرام" ...); empty for any other number.
    QString monthHeading(int month) const;

    // The keys of the day rows: the days the strip marks as occasion days.
    const QSet<QString>& occasionDayKeys() const { return m_dayKeys; }
    bool isOccasionDayKey(const QString& key) const { return m_dayKeys.contains(key); }

private:
    OccasionTables();
    QList<DayOccasionEntry> m_rows;
    QString m_monthTexts[12];
    QString m_monthHeadings[12];
    QSet<QString> m_dayKeys;
};

} // namespace occasions
