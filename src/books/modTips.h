#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The book file "Mafateh.txt" holds both books: every entry of the supplication book starts with
// "[TIP]", every entry of the Sahifa with "[SHF]"; an entry's first line is its title. The program's
// own file is Windows-1256 with CR LF; a file saved by an editor of this desktop may be UTF-8 and
// end its lines in LF alone, and reads the same.
namespace modTips {

inline const QString TipMarker = QStringLiteral("[TIP]");
inline const QString SHFMarker = QStringLiteral("[SHF]");
inline const QString BookFileName = QStringLiteral("Mafateh.txt");

// Every piece of the last split of each book, piece 0 (the text before the first marker) and
// empty pieces included, in file order. Each load of a book window replaces its own array.
extern QStringList TipEntries;
extern QStringList SHFEntries;

// The title of a piece: its text up to the first line end (CR LF or a lone LF), or the whole
// piece when it has none.
QString GetEntryTitle(const QString& piece);

// The body of a piece: the text after the first line end; a piece without one gives its text from
// the second character on.
// A piece runs on over the other book's entries up to the next marker of its own book; shown to the
// reader, the body ends where the other book's marker (`otherMarker`) begins.
QString GetEntryBody(const QString& piece, const QString& otherMarker = QString());

// True when the path names something that is not a folder; any failure counts as absent.
bool FileExists(const QString& path);

// The whole file, decoded as UTF-8 when it is valid UTF-8 and from Windows-1256 otherwise; nothing
// when the file is not an ordinary visible file or cannot be opened or read.
std::optional<QString> ReadTextFile(const QString& path);

// Splits the whole file text at one marker (letter case exact). An empty text gives no pieces,
// a text without the marker gives one.
QStringList SplitAtMarker(const QString& text, const QString& marker);

// One listed title and the piece it stands for, so that a click shows that very piece.
struct TitleRow {
    QString title;
    qsizetype piece;
};

// The titles of pieces 1 and up that are not empty, in file order; piece 0 is never listed and
// duplicate titles stay.
QList<TitleRow> ListTitles(const QStringList& pieces);

// The book file beside the program.
QString BookFilePath();

// The text the hidden status label of a book window receives after a load or a failed read.
QString LoadedStatus(qsizetype pieceCount);
QString NotFoundStatus(const QString& path);

} // namespace modTips
