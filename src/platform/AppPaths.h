#pragma once
#include <QString>

namespace platform {

// The folder the program's binary stands in; its data files ("txtCountry.txt", "Mafateh.txt") are read from here.
QString programFolder();
// Tests point the program at a folder of fixtures.
void setProgramFolder(const QString& folder);
// The program's full path as the start-with-system entry records it.
QString programFilePath();

// Drive C: of the saved files is the user's home folder on Linux.
QString driveC();

// A file name on drive C: made from text the user or the data chose. Path separators and the other
// characters a file name cannot hold become "_", so no text can name a file outside that folder.
QString safeFileName(const QString& name);
QString pathOnDriveC(const QString& fileName);

// A path as it stands inside a right-to-left message: held in a left-to-right isolate, so that its
// folders, its Arabic names and its ".txt" keep their order whatever text stands around it. The
// path's own direction controls, invisible anyway, are left out: one of them could end the isolate.
// Every path a message box shows is put in through this: platform::MsgBox sets it on a
// left-to-right line of its own, the one way it reads in order in the box's selectable text.
QString isolatedPath(const QString& path);

} // namespace platform
