#pragma once

class frmDate;

// The desktop session or the system ending the program: the strip unloads as it does when it is
// closed in any other way than its close picture (saving the day offset and the city), and the
// program ends with status 0.
namespace SessionEnd {

// SIGTERM, SIGINT and SIGHUP close the strip; the session manager's request to save and the
// application's end unload it when nothing has yet; an exit from deep inside the toolkit (the
// X server gone) unloads it on the way out.
void watch(frmDate* strip);

} // namespace SessionEnd
