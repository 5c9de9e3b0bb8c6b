/*
 * Loads the compiled-in occasion data once, on the first call to instance(). The twelve month
 * files are read and given CR LF line ends, and then the JSON day table is parsed into month rows
 * and day-reminder rows, kept in file order. Month headings and day keys are gathered on the way.
 * A missing resource only logs a warning, and an unparsable table leaves no rows while the month
 * texts stay loaded.
 */
#include "occasions/OccasionTables.h"
#include "platform/TextFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace occasions {
namespace {

QByteArray readResource(const QString& path)
{
    QByteArray bytes;
    // A failed read is logged, and the buffer is returned as readBytes left it.
    if (!platform::readBytes(path, bytes))
        qWarning("occasion data missing: %s", qPrintable(path));
    return bytes;
}

// The month lists are kept with plain line ends so that they stay easy to edit; the program's texts
// end every line with CR LF.
QString withCrLf(const QByteArray& utf8)
{
    QString text = QString::fromUtf8(utf8);
    // CR LF is first collapsed to LF so that a line already ending in CR LF does not become CR CR
    // LF: "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

} // namespace

const OccasionTables& OccasionTables::instance()
{
    // A function-local static is built on the first call only, and C++ makes that first
    // construction thread-safe.
    static const OccasionTables tables;
    return tables;
}

OccasionTables::OccasionTables()
{
    for (int m = 1; m <= 12; ++m)
        m_monthTexts[m - 1] = withCrLf(readResource(QStringLiteral(":/occasions/data/month%1.txt").arg(m, 2, 10, QLatin1Char('0'))));

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readResource(QStringLiteral(":/occasions/data/day_table.json")), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("occasion table unreadable: %s", qPrintable(error.errorString()));
        // Returning here leaves the rows, headings and day keys empty, while the month texts
        // already read are kept.
        return;
    }
    const QJsonObject root = doc.object();
    const QString dayHeading = root.value(QLatin1String("dayHeading")).toString();
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        DayOccasionEntry row;
        row.key = o.value(QLatin1String("key")).toString();
        const int month = o.value(QLatin1String("month")).toInt();
        // A missing or out-of-range "month" reads as 0 or another number outside 1..12, which
        // makes a day row. When two month rows share a month, the later one's heading is kept.
        if (month >= 1 && month <= 12) {
            row.kind = RowKind::MonthList;
            row.month = month;
            row.heading = o.value(QLatin1String("heading")).toString();
            row.text = m_monthTexts[month - 1];
            m_monthHeadings[month - 1] = row.heading;
        } else {
            row.kind = RowKind::DayReminder;
            row.heading = dayHeading;
            row.text = o.value(QLatin1String("text")).toString();
            // Only day rows mark occasion days, and a repeated key is stored once.
            m_dayKeys.insert(row.key);
        }
        m_rows.append(row);
    }
}

QList<DayOccasionEntry> OccasionTables::rowsForKey(const QString& key) const
{
    QList<DayOccasionEntry> hits;
    for (const DayOccasionEntry& row : m_rows) {
        if (row.key == key)
            hits.append(row);
    }
    return hits;
}

QString OccasionTables::monthOccasionText(int month) const
{
    return month >= 1 && month <= 12 ? m_monthTexts[month - 1] : QString();
}

QString OccasionTables::monthHeading(int month) const
{
    return month >= 1 && month <= 12 ? m_monthHeadings[month - 1] : QString();
}

} // namespace occasions
