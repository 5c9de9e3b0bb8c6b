/*
 * Checks the two conversions between text and double used for measure values: readNumber takes the
 * leading number out of typed text, and numberText writes a double with fifteen significant
 * digits. Both suites are table-driven, and each case's name field becomes its test name, so a
 * failure reports the case by name. The read cases fix which characters end the number, which are
 * skipped, and how underflow differs from overflow. The write cases fix the rounding, the switch
 * to exponent form and the values that give no text.
 */
#include <gtest/gtest.h>

#include "measures/NumberText.h"

#include <QLocale>
#include <cmath>
#include <limits>

using measures::numberText;
using measures::readNumber;

namespace {

// One input for readNumber and the value it must give; the name becomes the test's suffix, so it
// may hold only letters, digits and underscores.
struct ReadCase {
    const char* name;
    QString text;
    double expected;
};

class ReadNumberCases : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberCases, ReadsTheLeadingNumber)
{
    const ReadCase& c = GetParam();
    // Every case in this table has a value; only overflow gives none (see the test below). For
    // example, "1.2.3" stops at the second period and gives 1.2, and "0." with 400 zeros before a
    // 1 underflows to 0 but still has a value.
    const std::optional<double> v = readNumber(c.text);
    ASSERT_TRUE(v.has_value());
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so a value built digit by digit, such
    // as 12.3, still matches the literal.
    EXPECT_DOUBLE_EQ(*v, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    NumberReading, ReadNumberCases,
    testing::Values(
        ReadCase { "Empty", "", 0 },
        ReadCase { "LonePeriod", ".", 0 },
        ReadCase { "LetterFirst", "a12", 0 },
        ReadCase { "Integer", "20", 20 },
        ReadCase { "Decimal", "12.3", 12.3 },
        ReadCase { "SecondPeriodStops", "1.2.3", 1.2 },
        ReadCase { "CommaEndsTheNumber", "1,5", 1 },
        ReadCase { "TrailingPeriod", "7.", 7 },
        ReadCase { "LeadingPeriod", ".5", 0.5 },
        ReadCase { "BlanksTabsAndLineFeedsAnywhereAreSkipped", " 1 2\t.\n5", 12.5 },
        ReadCase { "CarriageReturnStops", "12\r5", 12 },
        ReadCase { "NegativeSign", "-3.5", -3.5 },
        ReadCase { "PlusSign", "+4", 4 },
        ReadCase { "SignAlone", "-", 0 },
        ReadCase { "LetterStopsAfterDigits", "42abc", 42 },
        ReadCase { "ExponentIsNotTaken", "1E3", 1 },
        ReadCase { "ArabicDigitsAreNotDigitsHere", QStringLiteral("١٢"), 0 },
        ReadCase { "TinyFractionReadsAsZero", "0." + QString(400, u'0') + "1", 0 }),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(NumberReading, BeyondTheRangeOfADoubleGivesNothing)
{
    // A 1 followed by 400 zeros is 1E400, above the largest double of about 1.8E308, so reading
    // gives no value at all rather than infinity.
    EXPECT_FALSE(readNumber("1" + QString(400, u'0')).has_value());
}

struct TextCase {
    const char* name;
    double value;
    const char* expected;
};

class NumberTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(NumberTextCases, WritesFifteenSignificantDigits)
{
    const TextCase& c = GetParam();
    // The separator is passed as a period so that these cases do not depend on the default locale.
    EXPECT_EQ(numberText(c.value, QStringLiteral(".")).value_or(QStringLiteral("<none>")), QLatin1String(c.expected));
}

// 12.3 * 3.5 in binary is not exactly 43.05, and fifteen digits round the noise away.
// 999999999999999.9 rounds at fifteen digits to 1000000000000000 and so crosses into exponent
// form, while 0.00009999999999999999 rounds up to 0.0001, the smallest value still written in
// fixed form. Exponents keep at least two digits, as in E-07.
INSTANTIATE_TEST_SUITE_P(
    NumberText, NumberTextCases,
    testing::Values(
        TextCase { "Zero", 0.0, "0" },
        TextCase { "NegativeZero", -0.0, "0" },
        TextCase { "Integer", 280, "280" },
        TextCase { "ProductNoiseIsRoundedAway", 12.3 * 3.5, "43.05" },
        TextCase { "ZakatNoiseIsRoundedAway", 7 * 0.35, "2.45" },
        TextCase { "BelowOneHasALeadingZero", 0.875, "0.875" },
        TextCase { "Negative", -2.5, "-2.5" },
        TextCase { "NoGrouping", 1234567.25, "1234567.25" },
        TextCase { "LargestFixed", 999999999999999.0, "999999999999999" },
        TextCase { "RoundsUpIntoExponentForm", 999999999999999.9, "1E+15" },
        TextCase { "ExponentFormAtOneE15", 1250.0 * 1000000000000.0, "1.25E+15" },
        TextCase { "LargeExponentKeepsItsDigits", 1.5e200, "1.5E+200" },
        TextCase { "SmallestFixed", 0.0001, "0.0001" },
        TextCase { "RoundsUpOutOfExponentForm", 0.00009999999999999999, "0.0001" },
        TextCase { "SmallExponentForm", 1.5e-7, "1.5E-07" },
        TextCase { "NegativeExponentForm", -2e-5, "-2E-05" },
        TextCase { "FifteenDigitsOfAThird", 1.0 / 3.0, "0.333333333333333" },
        TextCase { "FifteenDigitsRoundToNearest", 2.0 / 3.0, "0.666666666666667" },
        TextCase { "Infinity", std::numeric_limits<double>::infinity(), "<none>" },
        TextCase { "NotANumber", std::numeric_limits<double>::quiet_NaN(), "<none>" }),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(NumberText, UsesTheRegionalDecimalSeparatorByDefault)
{
    // A default-constructed QLocale copies the current default; it is put back at the end so that
    // later tests do not run with German rules.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With no separator argument, numberText takes the default locale's, a comma here, and still
    // adds no digit grouping.
    EXPECT_EQ(numberText(43.05).value(), QStringLiteral("43,05"));
    EXPECT_EQ(numberText(1.25e15).value(), QStringLiteral("1,25E+15"));
    EXPECT_EQ(numberText(280).value(), QStringLiteral("280"));
    // Reading still takes only the period.
    EXPECT_DOUBLE_EQ(readNumber("12,3").value(), 12);
    QLocale::setDefault(saved);
}

} // namespace
