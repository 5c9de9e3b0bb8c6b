/*
 * Parses typed numbers by copying the text to ASCII without blanks, scanning a sign, digits and
 * one point by hand, and then converting only that prefix with from_chars. Formats results with
 * to_chars at 15 significant digits and rebuilds the text in plain or exponent form with the
 * chosen separator. Neither function depends on the C locale.
 */
#include "measures/NumberText.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace measures {

std::optional<double> readNumber(const QString& text)
{
    std::string s;
    s.reserve(size_t(text.size()));
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        // Anything outside ASCII ends the number anyway; keep a stand-in so the scan stops there.
        s.push_back(c.unicode() < 128 ? char(c.unicode()) : '\x7f');
    }

    size_t i = 0;
    bool negative = false;
    // Blanks are already gone, so a sign is taken only as the first remaining character: " -1
    // 2.5x" becomes "-12.5x", which reads as -12.5.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string digits;   // the number without its sign, as from_chars wants it
    bool seenPoint = false;
    bool seenDigit = false;
    bool nonZeroBeforePoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (!seenPoint && c != '0')
                nonZeroBeforePoint = true;
            digits.push_back(c);
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            digits.push_back(c);
        } else {
            break;
        }
    }
    // A lone sign, a lone period or a letter first all end up here.
    if (!seenDigit)
        return 0.0;

    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                           std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Hundreds of zeros after the point: too small to matter, not too big to hold.
        if (!nonZeroBeforePoint)
            return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    // No other from_chars error should reach this point, because the digits always hold at least
    // one digit.
    if (ec != std::errc())
        return 0.0;
    // "-0" gives -0.0, which numberText writes as "0".
    return negative ? -value : value;
}

std::optional<QString> numberText(double value, const QString& decimalSeparator)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // This also catches -0.0, so zero never gets a minus sign.
    if (value == 0)
        return QStringLiteral("0");
    const QString sep = decimalSeparator.isEmpty() ? QLocale().decimalPoint() : decimalSeparator;

    // Fifteen significant digits, rounded: d.dddddddddddddde[+-]x
    // to_chars, unlike printf, ignores the C locale that the application has switched to.
    char buf[64];
    // Precision 14 gives one digit, a point, 14 digits and then an exponent. To_chars rounds
    // before choosing the exponent, so 9.999999999999999 becomes 1.00000000000000e+01.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string e(buf, res.ptr);
    const size_t ePos = e.find('e');
    // For example, 1234.5 gives "1.23450000000000e+03", which leaves mantissa "123450000000000"
    // and exponent 3, and trimming leaves "12345".
    std::string mantissa = e.substr(0, 1) + e.substr(2, ePos - 2);   // 15 digits, no point
    const int exponent = std::stoi(e.substr(ePos + 1));
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    QString out = value < 0 ? QStringLiteral("-") : QString();
    // For example, 1.5e-7 has mantissa "15" and exponent -7, which gives "1" + sep + "5" + "E-07".
    if (exponent >= 15 || exponent < -4) {
        out += QChar(mantissa[0]);
        if (mantissa.size() > 1)
            out += sep + QString::fromLatin1(mantissa.substr(1));
        out += QLatin1String(exponent < 0 ? "E-" : "E+");
        out += QString::number(std::abs(exponent)).rightJustified(2, u'0');
        return out;
    }
    if (exponent < 0) {
        // For example, 0.00125 has exponent -3, so two zeros follow the separator: "0" + sep +
        // "00125".
        out += QLatin1Char('0') + sep + QString(-exponent - 1, u'0') + QString::fromLatin1(mantissa);
        return out;
    }
    const size_t intDigits = size_t(exponent) + 1;
    // For example, 1500 has mantissa "15" and four integer digits, so the two missing digits are
    // padded as zeros: "1500".
    if (mantissa.size() <= intDigits) {
        out += QString::fromLatin1(mantissa) + QString(int(intDigits - mantissa.size()), u'0');
    } else {
        out += QString::fromLatin1(mantissa.substr(0, intDigits)) + sep
            + QString::fromLatin1(mantissa.substr(intDigits));
    }
    return out;
}

} // namespace measures
