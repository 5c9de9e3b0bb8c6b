#pragma once
#include <QStringList>

namespace dateconv {

// The twelve Hijri month names in month order, written as the program shows them everywhere:
// the seventh with a leading blank (" رجب"), the eleventh without one ("ذوالقعدة").
const QStringList& HijriMonthNames();

} // namespace dateconv
