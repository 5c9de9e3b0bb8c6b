#pragma once

class frmDate;

// The desktop session or the system ending the program: every open window unloads as closing it
// would (the weights window saves its currency), then the strip unloads as it does when it is
// closed in any other way than its close picture (saving the day offset and the city), and the
// program ends with status 0.
namespace SessionEnd {

// SIGTERM, SIGINT and SIGHUP close the other windows and then the strip; the session manager's
// request to save, the application's quitting and its end unload them (the other windows, then the
// strip) when nothing has yet; an exit from deep inside the toolkit (the X server gone) unloads the
// strip on the way out.
void watch(frmDate* strip);

// Closes every open window of the program but the strip and its modal boxes, each with its own
// closing work.
void unloadOpenWindows();

} // namespace SessionEnd
