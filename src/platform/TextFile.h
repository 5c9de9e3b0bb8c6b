#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files: those the program reads (its book and prayer-time files) are single-byte Windows-1256
// with CR LF line ends; those it saves for the user to open are UTF-8, as the desktop's editors
// read them, with CR LF line ends.
namespace platform {

QString decode1256(const QByteArray& bytes);
QByteArray encode1256(const QString& text);

// Reads the whole file; false when it cannot be opened or read (a folder in its place included).
bool readBytes(const QString& path, QByteArray& bytes);

// A text file that may come from another editor: UTF-8 when the bytes are valid UTF-8 (a leading
// byte-order mark is dropped), Windows-1256 otherwise. Arabic in Windows-1256 is never valid
// UTF-8 as soon as two letters stand side by side, and plain ASCII reads the same either way.
QString decodeUtf8Or1256(const QByteArray& bytes);

// A UTF-8 text compiled into the program (or any UTF-8 file), without the line end the file closes
// with; empty when it cannot be read.
QString dataText(const QString& path);
// Splits at CR LF, lone LF or lone CR, as line-by-line reading does; a final line end adds no empty line.
QStringList splitLines(const QString& text);

// Replaces the file with the bytes, or leaves it as it was: the bytes go to a temporary file beside
// it, which is flushed to the disk and checked before it takes the file's name. Symbolic links are
// followed to the file they end at; a file the user may not write is refused. On failure no
// temporary file is left, and `error` (when given) holds the message for the user. Temporary files
// that an earlier save killed halfway left in that folder, older than a minute, are removed.
bool writeFileChecked(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Why a write failed with the system's error `code`: the reason in Arabic and the system's own text.
// `noInodeLeft`: the disk had room but no inode left for a new file, which ENOSPC does not tell
// apart from a full disk.
QString writeFailureReason(int code, bool noInodeLeft = false);

// The message for a save of `path` that failed with the system's error `code`: the file's name,
// the reason in Arabic and the system's own text.
QString saveFailedText(const QString& path, int code);

// Writes the text as UTF-8 without a byte-order mark, every line end as CR LF, replacing the file as
// writeFileChecked does; false on failure.
bool writeTextUtf8(const QString& path, const QString& text, QString* error = nullptr);

} // namespace platform
