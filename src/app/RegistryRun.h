#pragma once
#include <QString>
#include <cstdint>

// The start-with-system entry: a string value under the machine's Run key.
namespace RegistryRun {

constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;

void WriteRegString(uint32_t root, const QString& keyPath, const QString& valueName, const QString& data);
QString DeleteRegValue(uint32_t root, const QString& keyPath, const QString& valueName);

} // namespace RegistryRun
