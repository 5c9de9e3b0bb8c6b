#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace prayerfile {

// The city table the build computes the file from.
QString citiesPath();
QStringList cityNames();

// "dd/mm" of the 366 days of a leap year, 1 January first.
QStringList dayKeys();

// The file split at CR LF (the last line end removed).
QList<QByteArray> splitLines(const QByteArray& file);

struct RunResult {
    int exitCode = -1;
    QByteArray stdErr;
};
// Runs the generator from the build with `args`.
RunResult runGenerator(const QStringList& args);

// The 366 records (text after "NAME.") of one city, in file order.
QList<QByteArray> recordsOf(const QList<QByteArray>& lines, const QByteArray& name);

// Minutes after midnight of the time at `index` 0..3 of a record (24-hour file).
int minutesAt(const QByteArray& record, int index);

} // namespace prayerfile
