#pragma once
#include <QList>
#include <QString>

// The content of the weights window: its topics, the zakat due on the four nisab topics, and the
// currencies with their codes. Loaded once from the compiled-in data and shared; no window needed.
namespace measures {

enum class MetalKind { None, Gold, Silver };

struct TopicEntry {
    QString Title;   // list item and key; unique
    QString Text;    // shown whole; paragraphs separated by CR LF
    QString Grams;   // decimal text with a period for priced topics, empty otherwise
    MetalKind Metal = MetalKind::None;
};

struct ZakatDueEntry {
    QString Title;   // the nisab topic's title
    double Grams = 0; // grams of the same metal due on that nisab
};

struct CurrencyEntry {
    QString Name;    // as listed in the chooser, kashidas included
    QString Code;    // three capital Latin letters
};

// Table order: the order in which the lists are filled (the lists sort what they show).
const QList<TopicEntry>& TopicTable();
const QList<ZakatDueEntry>& ZakatDueTable();
const QList<CurrencyEntry>& CurrencyTable();

// Exact lookups (whole text, case-sensitive, nothing trimmed); nullptr when nothing matches.
const TopicEntry* findTopic(const QString& title);
const ZakatDueEntry* findZakatDue(const QString& title);
const CurrencyEntry* findCurrency(const QString& name);

} // namespace measures
