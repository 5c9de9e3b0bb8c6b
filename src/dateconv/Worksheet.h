#pragma once
#include <QString>
#include <utility>

// The number rules of the conversion worksheet. Each working value of a conversion is kept as text
// the way it was written down on the worksheet: at most 15 significant digits, "." as the decimal
// point whatever the locale, no exponent, no trailing zeros. The next step reads it back from that
// text, and the cuts below act on the digits before and after the point.
namespace dateconv {

// The worksheet text of a value.
QString worksheetText(double value);

// The value of a worksheet text ("." as the point, whatever the locale).
double worksheetValue(const QString& text);

// The text before the point, read as a number: the value truncated toward zero ("-0" reads as 0).
double TruncateAtPoint(const QString& text);

// TruncateAtPoint, plus 1 when the digits after the point make 0.5 or more.
double RoundHalfUpAtPoint(const QString& text);

// The integer part (TruncateAtPoint) and the fraction "0." + the digits after the point
// (0 <= fraction < 1; for a negative value the fraction of its magnitude).
std::pair<double, double> SplitAtPoint(const QString& text);

// A number the user typed: leading blanks skipped, an optional sign, digits and one ".";
// reading stops at the first character that does not fit, and nothing readable gives 0.
double readUserNumber(const QString& text);

} // namespace dateconv
