#pragma once
// The UTC offsets a clock of the tz database shows, read from the zone's compiled file as it is on the
// disk at the moment of asking, so an update of the database is followed without a rebuild or a
// restart. The file is looked for under TZDIR when that is set, as glibc does, so a test can point it
// at a database of its own. The process's environment is never changed: other threads (the display's,
// the session bus's) may read it at any time. (Qt 6.4 reads only /usr/share/zoneinfo, keeps what it
// read, and its transitions() misplaces the changes of some zones in 2038.)

#include <QByteArray>

#include <vector>

namespace platform {

// The offset in seconds east of UTC that `zone` shows while its own clock reads `hour`:00, for each day
// of `year` from 1 January on, each within -24:59:59 to 25:59:59. Empty when `zone` names no zone of
// the tz database (an empty name, which would be the system's own zone, included), or its file cannot
// be read, is no regular file (a FIFO or a device is refused without waiting on it), or is damaged: cut
// short, its rule for later times included, or holding an offset outside what the format allows; and
// for a year from 2 BC (-2) to AD 2, next to the calendar's missing year 0.
std::vector<int> dailyOffsets(const QByteArray& zone, int year, int hour);

} // namespace platform
