/*
 * Checks the fixed measures tables through their accessors and lookup functions: the topic rows
 * (title, text, metal and gram amount), the zakat-due rows, which are tied back to topics by
 * title, and the currency rows (name and three-letter code). Each lookup is expected to return a
 * pointer to the matching row, or null when nothing matches exactly. The tests share no state, so
 * they can run in any order. One parameterised suite checks each priced topic against its own
 * amount and metal.
 */
#include <gtest/gtest.h>

#include "measures/MeasuresTables.h"

#include <QSet>
#include <string>

using namespace measures;

namespace {

TEST(TopicTable, HoldsTheTopicsWithTheirMetals)
{
    const auto& rows = TopicTable();
    ASSERT_EQ(rows.size(), 110);
    // The three tallies must add up to the row count, 12 + 10 + 88 = 110, so every row has one of
    // these three metal kinds.
    int gold = 0, silver = 0, none = 0;
    QSet<QString> titles;
    for (const TopicEntry& e : rows) {
        titles.insert(e.Title);
        // Length bounds are counted in UTF-16 units, as QString::size() returns them.
        EXPECT_LE(e.Title.size(), 62) << e.Title.toStdString();
        EXPECT_GE(e.Text.size(), 35) << e.Title.toStdString();
        EXPECT_LE(e.Text.size(), 1300) << e.Title.toStdString();
        // A row carries a gram amount exactly when it names a metal: a metal-less row with grams,
        // or a priced row with empty grams, fails here.
        EXPECT_EQ(e.Metal == MetalKind::None, e.Grams.isEmpty()) << e.Title.toStdString();
        gold += e.Metal == MetalKind::Gold;
        silver += e.Metal == MetalKind::Silver;
        none += e.Metal == MetalKind::None;
        // Values are written in Western digits.
        for (QChar c : e.Text)
            EXPECT_FALSE(c >= QChar(0x0660) && c <= QChar(0x0669)) << e.Title.toStdString();
    }
    EXPECT_EQ(titles.size(), 110);
    EXPECT_EQ(gold, 12);
    EXPECT_EQ(silver, 10);
    EXPECT_EQ(none, 88);
    EXPECT_EQ(rows.first().Title, QStringLiteral("الآر"));
    EXPECT_EQ(rows.last().Title, QStringLiteral("نصاب ما يُخرج من البحر بالغوص من جواهر ونحوها للخمس"));
}

// name becomes the test's suffix through the generator lambda. grams is compared as text, so "2.5"
// must match the stored string exactly; "2.50" would fail.
struct PricedCase {
    const char* name;
    const char* title;
    const char* grams;
    MetalKind metal;
};

class PricedRows : public testing::TestWithParam<PricedCase> {};

TEST_P(PricedRows, CarryTheirOwnAmount)
{
    const PricedCase& c = GetParam();
    const TopicEntry* e = findTopic(QString::fromUtf8(c.title));
    // ASSERT ends the case on a null lookup, so the dereferences below never touch null.
    ASSERT_NE(e, nullptr) << c.title;
    EXPECT_EQ(e->Grams, QLatin1String(c.grams));
    EXPECT_EQ(e->Metal, c.metal);
    // The text names the amount it prices.
    EXPECT_TRUE(e->Text.contains(QLatin1String(c.grams))) << c.title;
}

// The dinar is 3.5 grams in the dinar, mithqal and theft rows, but 3.6 in the menstruation rows.
INSTANTIATE_TEST_SUITE_P(
    TopicTable, PricedRows,
    testing::Values(
        PricedCase { "BaghliDirham", "الدرهم البغلي", "3.33", MetalKind::Silver },
        PricedCase { "LegalDirham", "الدرهم الشرعي", "2.5", MetalKind::Silver },
        PricedCase { "ExchangeDirham", "الدرهم الصيرفي", "2.8", MetalKind::Silver },
        PricedCase { "TabariDirham", "الدرهم الطبري", "1.66", MetalKind::Silver },
        PricedCase { "FullDirham", "الدرهم الوافي", "3.33", MetalKind::Silver },
        PricedCase { "LegalDinar", "الدينار الشرعي وهو المثقال الشرعي", "3.5", MetalKind::Gold },
        PricedCase { "FoundProperty", "اللقطة", "2.5", MetalKind::Silver },
        PricedCase { "LegalMithqal", "المثقال الشرعي وهو الدينار الشرعي", "3.5", MetalKind::Gold },
        PricedCase { "ExchangeMithqal", "المثقال الصيرفي", "4.7", MetalKind::Gold },
        PricedCase { "FirstGoldZakatThreshold", "النصاب الأول لزكاة الذهب", "70", MetalKind::Gold },
        PricedCase { "FirstSilverZakatThreshold", "النصاب الأول لزكاة الفضة", "500", MetalKind::Silver },
        PricedCase { "SecondGoldZakatThreshold", "النصاب الثاني لزكاة الذهب", "14", MetalKind::Gold },
        PricedCase { "SecondSilverZakatThreshold", "النصاب الثاني لزكاة الفضة", "100", MetalKind::Silver },
        PricedCase { "EmbalmingOfTheDead", "حنوط الميت", "33.25", MetalKind::Silver },
        PricedCase { "ExpiationLateInMenses", "كفارة الوطئ آخر الحيض", "0.9", MetalKind::Gold },
        PricedCase { "ExpiationEarlyInMenses", "كفارة الوطئ أول الحيض", "3.6", MetalKind::Gold },
        PricedCase { "ExpiationMidMenses", "كفارة الوطئ وسط الحيض", "1.8", MetalKind::Gold },
        PricedCase { "TheftPunishmentThreshold", "مقدار المسروق الذي فيه قطع يد السارق", "0.875", MetalKind::Gold },
        PricedCase { "DowryOfTheSunna", "مهر السنة", "1250", MetalKind::Silver },
        PricedCase { "TreasureKhumsThreshold", "نصاب الكنز للخمس", "70", MetalKind::Gold },
        PricedCase { "MineKhumsThreshold", "نصاب المعدن للخمس", "70", MetalKind::Gold },
        PricedCase { "DivingKhumsThreshold", "نصاب ما يُخرج من البحر بالغوص من جواهر ونحوها للخمس", "3.5", MetalKind::Gold }),
    [](const testing::TestParamInfo<PricedCase>& info) { return std::string(info.param.name); });

// Whole texts are compared character for character, including leading spaces and the exact
// punctuation.
TEST(TopicTable, KeepsTheQuotedTextsExactly)
{
    EXPECT_EQ(findTopic(QStringLiteral("الآر"))->Text,
              QStringLiteral("الآر: ويستعمل لمقاييس الأراضي ويساوي مائة متر مربع وكل مائة آر تساوي هكتارا."));
    EXPECT_EQ(findTopic(QStringLiteral("الوزنة الشرعية"))->Text,
              QStringLiteral(" هي الدرهم الشرعي كما في الأوزان والمقادير وتساوي 2.5 غراما."));
    EXPECT_EQ(findTopic(QStringLiteral("كفارة الوطئ أول الحيض"))->Text,
              QStringLiteral("كفارة الوطئ في أول الحيض دينارا شرعيا واحدا (أي ما يساوي 3.6 غراما)."));
    const QString distance = findTopic(QStringLiteral("المسافة الشرعية"))->Text;
    // The distance text holds exactly one CR LF, and it sits before the closing cross-reference.
    EXPECT_EQ(distance.count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(distance.endsWith(QStringLiteral("(راجع الميل الشرعي).")));
    EXPECT_TRUE(findTopic(QStringLiteral("الدرهم الوافي"))->Text.startsWith(u' '));
}

TEST(TopicTable, OnlyFourTextsHoldLineBreaks)
{
    // Titles are appended during iteration, so the expected list below must follow the table's own
    // row order.
    QStringList withBreaks;
    for (const TopicEntry& e : TopicTable()) {
        if (e.Text.contains(u'\r') || e.Text.contains(u'\n'))
            withBreaks << e.Title;
        // Every line break is CR LF.
        EXPECT_EQ(e.Text.count(u'\n'), e.Text.count(QStringLiteral("\r\n")));
    }
    EXPECT_EQ(withBreaks, (QStringList { QStringLiteral("الدرهم البغلي"), QStringLiteral("القنطار الشرعي"),
                                         QStringLiteral("المسافة الشرعية"),
                                         QStringLiteral("كفارة الإفطار العمدي في شهر رمضان") }));
    const QString qintar = findTopic(QStringLiteral("القنطار الشرعي"))->Text;
    // This text has 14 CR LF pairs and ends with one, so a trailing break counts as part of the
    // text.
    EXPECT_EQ(qintar.count(QStringLiteral("\r\n")), 14);
    EXPECT_TRUE(qintar.endsWith(QStringLiteral("\r\n")));
}

// Matching is on the whole title, with no trimming or folding of spaces. The stored title with a
// double space is found, the single-space spelling is not, a trailing space misses, and an empty
// string yields null.
TEST(TopicTable, LookupIsExact)
{
    EXPECT_NE(findTopic(QStringLiteral("كفارة  الإفطار في صيام نذر معين")), nullptr);
    EXPECT_EQ(findTopic(QStringLiteral("كفارة الإفطار في صيام نذر معين")), nullptr);
    EXPECT_EQ(findTopic(QStringLiteral("الآر ")), nullptr);
    EXPECT_EQ(findTopic(QString()), nullptr);
}

TEST(ZakatDueTable, IsAFortiethOfEachNisab)
{
    const auto& rows = ZakatDueTable();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].Title, QStringLiteral("النصاب الأول لزكاة الذهب"));
    EXPECT_EQ(rows[1].Title, QStringLiteral("النصاب الثاني لزكاة الذهب"));
    EXPECT_EQ(rows[2].Title, QStringLiteral("النصاب الأول لزكاة الفضة"));
    EXPECT_EQ(rows[3].Title, QStringLiteral("النصاب الثاني لزكاة الفضة"));
    // An exact double comparison of the stored value against the literal 0.35.
    EXPECT_EQ(rows[1].Grams, 0.35);
    for (const ZakatDueEntry& z : rows) {
        const TopicEntry* t = findTopic(z.Title);
        ASSERT_NE(t, nullptr);
        // Each due amount is a fortieth of its nisab. For example, the second gold row is 0.35 and
        // 0.35 × 40 = 14, the topic's "14" parsed as a double. EXPECT_DOUBLE_EQ absorbs the
        // rounding in that product.
        EXPECT_DOUBLE_EQ(z.Grams * 40, t->Grams.toDouble());
    }
    // A topic that exists but is not one of the four nisab rows has no zakat-due entry.
    EXPECT_EQ(findZakatDue(QStringLiteral("نصاب الكنز للخمس")), nullptr);
}

TEST(CurrencyTable, HoldsUniqueNamesAndCodes)
{
    const auto& rows = CurrencyTable();
    ASSERT_EQ(rows.size(), 158);
    QSet<QString> names, codes;
    int withKashida = 0;
    for (const CurrencyEntry& c : rows) {
        names.insert(c.Name);
        codes.insert(c.Code);
        EXPECT_LE(c.Name.size(), 24);
        // ASSERT on the code length aborts the whole test at the first bad row, before its
        // characters are checked.
        ASSERT_EQ(c.Code.size(), 3);
        for (QChar ch : c.Code)
            EXPECT_TRUE(ch >= u'A' && ch <= u'Z') << c.Code.toStdString();
        // The bool result adds 0 or 1, so this counts the names that contain at least one U+0640
        // kashida.
        withKashida += c.Name.contains(QChar(0x0640));
    }
    EXPECT_EQ(names.size(), 158);
    EXPECT_EQ(codes.size(), 158);
    EXPECT_EQ(withKashida, 10);
    EXPECT_EQ(rows.first().Code, QStringLiteral("PTE"));
    EXPECT_EQ(rows.last().Name, QStringLiteral("يـورو أوروبي"));
    EXPECT_EQ(findCurrency(QStringLiteral("دينار بحريني"))->Code, QStringLiteral("BHD"));
    // The lookup succeeds with the kashida spelled as stored, which is why the plain spelling
    // below misses.
    EXPECT_EQ(findCurrency(QStringLiteral("روبيه هنديـه"))->Code, QStringLiteral("INR"));
    // The kashida is part of the name.
    EXPECT_EQ(findCurrency(QStringLiteral("روبيه هنديه")), nullptr);
}

} // namespace
