#pragma once
// The UTC offsets a clock of the tz database shows, read through glibc from the database installed at
// the moment of asking, so an update of it is followed without a rebuild. glibc reads the zone from
// TZDIR when that is set, so a test can point it at a database of its own. (Qt 6.4 reads only
// /usr/share/zoneinfo, and its transitions() misplaces the changes of some zones in 2038.)

#include <QByteArray>

#include <vector>

namespace platform {

// The offset in seconds east of UTC that `zone` shows while its own clock reads `hour`:00, for each day
// of `year` from 1 January on. Empty when `zone` names no zone of the tz database (an empty name, which
// would be the system's own zone, included).
// The process's TZ is changed for the time of the call and put back, so no other thread may read the
// local time meanwhile; the program calls it from its one thread of windows.
std::vector<int> dailyOffsets(const QByteArray& zone, int year, int hour);

} // namespace platform
