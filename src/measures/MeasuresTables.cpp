/*
 * Builds three read-only tables from compiled-in data: topics and zakat amounts from JSON arrays,
 * currencies from tab-separated lines. Each table is filled on the first call to its accessor and
 * kept in a function-local static, so later calls return the same list. The find functions scan
 * those lists, and any pointer they return points into a static list that lives until the program
 * ends.
 */
#include "measures/MeasuresTables.h"
#include "platform/TextFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace measures {
namespace {

QByteArray readResource(const QString& path)
{
    QByteArray bytes;
    platform::readBytes(path, bytes);
    return bytes;
}

// Bytes that do not parse as JSON give an empty object, and a missing key gives an empty array, so
// the table is simply left empty.
QJsonArray jsonArray(const QString& path, const char* key)
{
    return QJsonDocument::fromJson(readResource(path)).object().value(QLatin1String(key)).toArray();
}

// Only these exact, case-sensitive words name a metal; any other text, or a missing field, gives
// None.
MetalKind metalFrom(const QString& s)
{
    if (s == u"Gold")
        return MetalKind::Gold;
    if (s == u"Silver")
        return MetalKind::Silver;
    return MetalKind::None;
}

QList<TopicEntry> loadTopics()
{
    QList<TopicEntry> rows;
    for (const QJsonValue& v : jsonArray(QStringLiteral(":/measures/data/topics.json"), "topics")) {
        const QJsonObject o = v.toObject();
        TopicEntry e;
        e.Title = o.value(u"title").toString();
        e.Text = o.value(u"text").toString();
        e.Grams = o.value(u"grams").toString();
        e.Metal = metalFrom(o.value(u"metal").toString());
        // A row without an amount has nothing to price, whatever its metal says.
        if (e.Grams.isEmpty())
            e.Metal = MetalKind::None;
        rows.append(e);
    }
    return rows;
}

QList<ZakatDueEntry> loadZakatDue()
{
    QList<ZakatDueEntry> rows;
    for (const QJsonValue& v : jsonArray(QStringLiteral(":/measures/data/zakat.json"), "zakatDue")) {
        const QJsonObject o = v.toObject();
        // A missing or non-numeric "grams" value reads as 0.
        rows.append({ o.value(u"title").toString(), o.value(u"grams").toDouble() });
    }
    return rows;
}

QList<CurrencyEntry> loadCurrencies()
{
    QList<CurrencyEntry> rows;
    const QString text = QString::fromUtf8(readResource(QStringLiteral(":/measures/data/currencies.tsv")));
    // Stripping a trailing CR lets files with CRLF line ends read the same as LF ones.
    for (const QString& line : text.split(u'\n')) {
        QString l = line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        // Only the first tab splits a line, so any later tabs stay in the code; a line with no tab
        // is skipped.
        const qsizetype tab = l.indexOf(u'\t');
        if (tab < 0)
            continue;
        rows.append({ l.left(tab), l.mid(tab + 1) });
    }
    return rows;
}

} // namespace

const QList<TopicEntry>& TopicTable()
{
    // C++ runs this initialisation once, on first use, even if several threads call at the same
    // time.
    static const QList<TopicEntry> rows = loadTopics();
    return rows;
}

const QList<ZakatDueEntry>& ZakatDueTable()
{
    static const QList<ZakatDueEntry> rows = loadZakatDue();
    return rows;
}

const QList<CurrencyEntry>& CurrencyTable()
{
    static const QList<CurrencyEntry> rows = loadCurrencies();
    return rows;
}

const TopicEntry* findTopic(const QString& title)
{
    // A linear scan where the first equal title wins if titles repeat.
    for (const TopicEntry& e : TopicTable())
        if (e.Title == title)
            return &e;
    return nullptr;
}

const ZakatDueEntry* findZakatDue(const QString& title)
{
    for (const ZakatDueEntry& e : ZakatDueTable())
        if (e.Title == title)
            return &e;
    return nullptr;
}

const CurrencyEntry* findCurrency(const QString& name)
{
    for (const CurrencyEntry& e : CurrencyTable())
        if (e.Name == name)
            return &e;
    return nullptr;
}

} // namespace measures
