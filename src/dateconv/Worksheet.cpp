/*
 * Turns doubles into worksheet text and back, and cuts that text at its point. worksheetText
 * formats with printf in scientific form at 15 significant digits, then places the point itself;
 * worksheetValue reads text back. TruncateAtPoint, RoundHalfUpAtPoint and SplitAtPoint split the
 * text with cutAtPoint and read each side separately, so they act on the written digits rather
 * than on the double. readUserNumber takes the leading number out of typed text before reading it.
 */
#include "dateconv/Worksheet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dateconv {

QString worksheetText(double value)
{
    // Zero, NaN and infinities all give "0", which also keeps "-0" out of the text.
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded, then the point moved into place by hand so that
    // neither the locale nor an exponent can enter the text.
    char buf[64];
    // For example, 1234.5 gives "1.23450000000000e+03": the digits "123450000000000" trim to
    // "12345", the exponent is 3, and intDigits is 4, so the result is "1234" + "." + "5".
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const QString s = QString::fromLatin1(buf);           // d.dddddddddddddde[+-]xx
    const qsizetype ePos = s.indexOf(u'e');
    QString digits = s.left(ePos);
    digits.remove(u'.');
    const int exponent = s.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString intPart;
    QString fracPart;
    if (exponent >= 0) {
        const qsizetype intDigits = exponent + 1;
        if (digits.size() <= intDigits) {
            intPart = digits + QString(intDigits - digits.size(), u'0');
        } else {
            intPart = digits.left(intDigits);
            fracPart = digits.mid(intDigits);
        }
    } else {
        intPart = QStringLiteral("0");
        // For example, 0.00125 has exponent -3: two zeros come before "125", giving "0.00125".
        fracPart = QString(-exponent - 1, u'0') + digits;
    }

    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += intPart;
    if (!fracPart.isEmpty())
        out += u'.' + fracPart;
    return out;
}

double worksheetValue(const QString& text)
{
    // QString::toDouble always reads "." as the point, whatever the locale.
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

namespace {

// The digits before and after the point; the sign stays with the part before.
std::pair<QString, QString> cutAtPoint(const QString& text)
{
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return {text, QString()};
    return {text.left(point), text.mid(point + 1)};
}

double readFraction(const QString& digits)
{
    return digits.isEmpty() ? 0.0 : worksheetValue(QStringLiteral("0.") + digits);
}

} // namespace

double TruncateAtPoint(const QString& text)
{
    const QString before = cutAtPoint(text).first;
    const double v = worksheetValue(before);
    return v == 0.0 ? 0.0 : v;   // "-0" is plain 0
}

double RoundHalfUpAtPoint(const QString& text)
{
    const auto [before, after] = cutAtPoint(text);
    const double whole = TruncateAtPoint(before);
    // For example, "12.5" has a fraction of 0.5 and gives 12 + 1 = 13, while "12.49" gives 12.
    return readFraction(after) >= 0.5 ? whole + 1.0 : whole;
}

std::pair<double, double> SplitAtPoint(const QString& text)
{
    const auto [before, after] = cutAtPoint(text);
    return {TruncateAtPoint(before), readFraction(after)};
}

double readUserNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    QString number;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        number += text.at(i++);
    bool point = false;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            number += c;
            anyDigit = true;
        } else if (c == u'.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    // "12." reads as "12". A lone "." or a sign with no digits has already returned 0.
    if (number.endsWith(u'.'))
        number.chop(1);
    const double v = worksheetValue(number);
    // Maps "-0" and "-0.0" to plain 0.
    return v == 0.0 ? 0.0 : v;
}

} // namespace dateconv
