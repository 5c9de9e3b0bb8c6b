#pragma once
#include <QString>
#include <cstdint>

// The start-with-system entry: a string value under the machine's Run key. The store mirrors
// the program's value there as the session's autostart entry ($XDG_CONFIG_HOME/autostart/Talvira.desktop).
namespace RegistryRun {

constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;

// The key as start-up writes it and as clearing all data deletes from it: one key, whatever the case.
inline const QString RunKeyWritePath = QStringLiteral("Software\\microsoft\\windows\\currentversion\\run");
inline const QString RunKeyDeletePath = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
inline const QString RunValueName = QStringLiteral("Talvira");

// Has the store keep the session's autostart entry in step with the Run value, and keep that value
// through a set-aside. Called once at start.
void MirrorRunEntryAsAutostart();

// Opens or creates the key and stores the data as a string value; failures are silent.
void WriteRegString(uint32_t root, const QString& keyPath, const QString& valueName, const QString& data);
// Deletes the value; a missing key or value changes nothing. The result is always empty.
QString DeleteRegValue(uint32_t root, const QString& keyPath, const QString& valueName);

// The program file's full path in the Windows form: the folder, "\" unless the folder already
// ends in one, the program's name and ".exe".
QString RunEntryData(const QString& folder, const QString& programName);

// Start-up: records the program to start with the session. On Linux the entry holds the real
// path of the running binary, since that is what the session has to execute.
void WriteRunEntry();
// Clearing all data: removes that record.
void DeleteRunEntry();

} // namespace RegistryRun
