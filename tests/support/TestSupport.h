#pragma once
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <ostream>
#include <string>

// Readable failure messages for Qt strings and geometry.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) { *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height(); }

class QProcess;

namespace testsupport {

void setHomeDir(const QString& path);
// The temporary home folder of this test run (also $HOME and the parent of $XDG_CONFIG_HOME).
QString homeDir();

// Folder of the checked-in test fixtures.
QString dataDir();
// Folder the build puts the program and its data files in.
QString binDir();

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// A name a parameterised case can carry in ctest and --gtest_filter: letters, digits and "_" only
// (every other character becomes "_", a leading minus "Minus").
std::string caseName(const std::string& readable);
// Runs `body` in a forked child process and gives its exit status (128 + the signal when it was
// killed). The child ends without running any destructor of the parent's objects.
int runInChild(const std::function<int()>& body);
// In a child of runInChild: every write that would make a file larger than `bytes` fails with
// EFBIG, as on a full disk.
void limitFileSize(long bytes);

// The process `p` starts next is killed when this test process ends, whatever way it ends (a crash
// included), so no server or program outlives a test.
void endWithThisProcess(QProcess& p);

// Runs the event loop for about `ms` milliseconds so timers and queued events fire.
void spin(int ms);

} // namespace testsupport
