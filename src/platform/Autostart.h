#pragma once
#include <QString>

// Session autostart entries of the desktop ($XDG_CONFIG_HOME/autostart/<name>.desktop).
namespace platform {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString xdgConfigHome();

QString autostartFolder();
QString autostartFilePath(const QString& name);

// The program's path as one argument of an Exec line: quoted, with the characters the desktop
// entry format reserves escaped, so that any path names exactly that file.
QString desktopExecArgument(const QString& program);

// Writes (replacing, checked) an entry that starts `program` with the session, unless it is already
// there as it should be; false when it cannot be written.
bool writeAutostartEntry(const QString& name, const QString& program);
// Removes the entry; true when it is gone afterwards (also when there was none).
bool removeAutostartEntry(const QString& name);

} // namespace platform
