/*
 * Checks tk::FindInList and tk::findInListHits, mostly from a table in which each FilterCase gives
 * a source list, a search text, the exact and findAll flags and the expected items. One
 * parameterised test runs every row, named by the row's name field. Separate tests cover what the
 * table cannot: a target that already holds items, two calls in a row, hit positions in place of
 * items, and the overload that works on two ListBox controls.
 */
#include <gtest/gtest.h>

#include "toolkit/FindInList.h"

namespace {

// exact switches from case-blind substring matching to whole-item matching that keeps case, and
// findAll false stops at the first hit.
struct FilterCase {
    const char* name;
    QStringList source;
    QString text;
    bool exact;
    bool findAll;
    QStringList expected;
};

// A few verse-like items: the whole-word mode wraps the word in blanks, as the reader does.
const QStringList Verses = {
    QStringLiteral(" قال ربي اغفر لي "),
    QStringLiteral(" قالوا سلاما "),
    QStringLiteral(" وقال الذين كفروا "),
    QStringLiteral(" قال الملأ "),
};

class FindInListCases : public testing::TestWithParam<FilterCase> {};

TEST_P(FindInListCases, AppendsMatchingItemsInSourceOrder)
{
    const FilterCase& c = GetParam();
    QStringList target;
    // The target starts empty, so expected is exactly what the call appends.
    tk::FindInList(c.source, target, c.text, c.exact, c.findAll);
    EXPECT_EQ(target, c.expected);
}

// In the table, the bare word matches all four verses because it is also a substring of the longer
// words, while the blank-wrapped word matches only items where it stands alone. FirstHitOnly
// expects "ab", the first source item containing "a".
INSTANTIATE_TEST_SUITE_P(
    ListFilter, FindInListCases,
    testing::Values(
        FilterCase { "EmptyTextFindsNothing", { "a", "" }, "", false, true, {} },
        FilterCase { "BlankTextFindsNothingInSubstringMode", { "a b", " ", "  " }, "  ", false, true, {} },
        FilterCase { "BlankTextFindsNothingInExactMode", { " ", "  " }, " ", true, true, {} },
        FilterCase { "WholeWordNeedsBlanksOnBothSides", Verses, QStringLiteral(" قال "), false, true,
                     { Verses[0], Verses[3] } },
        FilterCase { "BareWordAlsoFindsLongerWords", Verses, QStringLiteral("قال"), false, true, Verses },
        FilterCase { "SubstringIgnoresLatinCase", { "Troy ounce", "gallon", "OUNCE (oz)" }, "OUNCE", false, true,
                     { "Troy ounce", "OUNCE (oz)" } },
        FilterCase { "ExactKeepsLatinCase", { "ounce", "Ounce", "OUNCE" }, "OUNCE", true, true, { "OUNCE" } },
        FilterCase { "ExactTrimsNothingFromTheItem", { "ounce ", "ounce" }, "ounce", true, true, { "ounce" } },
        FilterCase { "UnvocalisedTextMissesVocalisedWord",
                     { QStringLiteral("الرَّحْمَٰنِ"), QStringLiteral("الرحمن الرحيم") },
                     QStringLiteral("الرحمن"), false, true, { QStringLiteral("الرحمن الرحيم") } },
        FilterCase { "EmptySourceFindsNothing", {}, "x", false, true, {} },
        FilterCase { "FirstHitOnlyStopsAtTheFirstMatch", { "b", "ab", "abc", "a" }, "a", false, false, { "ab" } },
        FilterCase { "FirstHitOnlyInExactMode", { "a", "b", "a" }, "a", true, false, { "a" } },
        FilterCase { "DuplicatesAreKept", { "x1", "y", "x1" }, "x", false, true, { "x1", "x1" } },
        FilterCase { "TextLongerThanItemMisses", { "ab" }, "abc", false, true, {} }),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FindInList, BlankTextLeavesTargetUntouched)
{
    QStringList target = { "kept" };
    // Blank text must append nothing, so the item already in the target survives.
    tk::FindInList({ "kept", "x" }, target, "   ", false, true);
    EXPECT_EQ(target, QStringList { "kept" });
}

TEST(FindInList, TwoCallsWithoutClearingKeepBothInCallOrder)
{
    const QStringList source = { "gold", "silver", "golden" };
    QStringList target;
    tk::FindInList(source, target, "silver", false, true);
    // The second call's hits follow the first's: "silver", then "gold" and "golden" in source
    // order.
    tk::FindInList(source, target, "gold", false, true);
    EXPECT_EQ(target, (QStringList { "silver", "gold", "golden" }));
}

TEST(FindInList, HitsGiveSourcePositionsForACompanionList)
{
    // The reader lists the display item of each plain-text hit; the positions are what it needs.
    const QStringList plain = { " بسم الله ", " الحمد لله ", " قل هو الله " };
    // The hits are indexes into the plain list. The bare word hits items 0 and 2, and the
    // blank-wrapped shorter word hits only item 1.
    EXPECT_EQ(tk::findInListHits(plain, QStringLiteral("الله"), false, true), (QList<int> { 0, 2 }));
    EXPECT_EQ(tk::findInListHits(plain, QStringLiteral(" لله "), false, true), (QList<int> { 1 }));
}

} // namespace

#include "toolkit/Controls.h"

namespace {

TEST(FindInList, ListControlsAppendToTheTargetsEnd)
{
    tk::ListBox source;
    source.AddItems({ QStringLiteral("الرطل العراقي"), QStringLiteral("الصاع الشرعي"), QStringLiteral("الرطل المدني") });
    tk::ListBox target;
    target.AddItem(QStringLiteral("قديم"));
    // The source keeps all three items, and the hits follow the target's existing item in source
    // order.
    tk::FindInList(&source, &target, QStringLiteral("الرطل"), false, true);
    EXPECT_EQ(target.Items(), (QStringList { QStringLiteral("قديم"), QStringLiteral("الرطل العراقي"),
                                             QStringLiteral("الرطل المدني") }));
    EXPECT_EQ(source.ListCount(), 3);
}

} // namespace
