#pragma once
#include <QString>
#include <optional>

// How the gram price calculator reads what the user typed and writes what it computed.
namespace measures {

// Reads a typed number: blanks, tabs and line feeds anywhere are skipped, then an optional sign and
// digits with at most one period as the decimal point; reading stops at the first character that does
// not fit. No leading number (empty text, a lone period, a letter first) reads as 0. The period is the
// only decimal point whatever the regional settings. A number beyond the range of a double gives
// nothing, so the caller can leave its result as it was.
std::optional<double> readNumber(const QString& text);

// Writes a value with at most 15 significant digits, rounded to the nearest: no trailing zeros, no
// digit grouping, "0" before the separator below 1; a rounded magnitude of 1E15 or more, or below
// 0.0001 but not 0, in exponent form ("1.25E+15", "1.5E-07"). An empty separator means the one of
// the user's regional settings. Not-finite values give nothing.
std::optional<QString> numberText(double value, const QString& decimalSeparator = QString());

} // namespace measures
