#pragma once
#include <QString>

// The settings store: string values under full registry paths such as
// "HKCU\Software\Vornek Soft\Talvira\Form". Failures are never reported: a read gives "",
// a write or delete does nothing.
namespace RegEdit {

inline const QString SettingsKey = QStringLiteral("HKCU\\Software\\Vornek Soft\\Talvira\\");

// Names the settings key as what a fresh settings file, made in the place of a damaged one, takes
// over from it. Called once at start, before the first read.
void KeepSettingsThroughSetAside();

void WriteSetting(const QString& path, const QString& value);
QString ReadSetting(const QString& path);
// Deletes the value, or the whole key when the path ends in "\".
void DeleteSetting(const QString& path);

// When the settings file could not be read and was moved aside, or no settings can be kept in their
// folder (the program then runs on its defaults), tells the user so, once, in the program's message box.
void TellIfSettingsWereSetAside();
// When the disk has refused a change of the settings (or no file can be kept in their folder), tells
// once which folder and why, and what the run goes on from: the values it could read, or its
// defaults. The changes of the run are kept in memory. The routines above stay silent: the program
// asks this at its start and as its clock ticks.
void TellIfSettingsCannotBeKept();

} // namespace RegEdit
