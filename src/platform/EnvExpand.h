#pragma once
#include <QString>

namespace platform {

// Replaces each %NAME% by the value of the environment variable NAME, as the system's
// environment-string expansion does: a name that is not set (or an empty one, "%%") stays as
// it is with both signs, a "%" without a closing one stays as it is. Names are looked up
// exactly first and then without regard to case, as on the system the values come from.
QString expandEnvironmentStrings(const QString& text);

} // namespace platform
