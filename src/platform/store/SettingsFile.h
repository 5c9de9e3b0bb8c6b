#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include <sqlite3.h>
#include <sys/types.h>

// The settings database as a file, beneath the registry store: opened at the first call that needs
// it, checked as the program's own before anything reads it, set aside under a lock every copy
// takes when it fails, and kept in memory for the run when no file can be kept. The registry's
// keys and values are read and written through the statements it prepares.
namespace platform::reg {

// Every statement the store runs, each under one name.
enum class Stmt {
    // The registry's keys and values.
    KeyExists,
    ChildKey,
    KeyDepth,
    KeyParent,
    InsertKey,
    HasChildren,
    DeleteKeyValues,
    DeleteKeyRow,
    ReadValue,
    DeleteValue,
    UpsertValue,
    AddValueIfMissing,
    NthSubKey,
    SubKeyNames,
    ValueSizes,
    NthValue,
    BeginRead,
    Commit,
    // The check of the file.
    TableCount,
    SchemaRows,
    ApplicationIdOf,
    UserVersionOf,
    IntegrityCheck,
    QuickCheck,
    PageCount,
    HiveCount,
    KeysTableKind,
    ValsTableKind,
    KeysColumns,
    ValsColumns,
    JournalWal,
    Count
};

// What the statements of a connection met since the change under way began: damage, and the first
// write the disk refused, with the system's error then (0 when not known).
struct StepNotes {
    bool damaged = false;
    int refused = SQLITE_OK;
    int refusedErrno = 0;
    void clearRefusal()
    {
        refused = SQLITE_OK;
        refusedErrno = 0;
    }
};

// One prepared statement in use: bound on the way in, reset when it goes out of scope.
class Query {
public:
    // `notes` (when given) take what a step meets; damage only with `noteDamage`.
    explicit Query(sqlite3_stmt* stmt, StepNotes* notes = nullptr, bool noteDamage = true)
        : m_stmt(stmt), m_notes(notes), m_noteDamage(noteDamage)
    {
    }
    ~Query()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int i, int64_t v)
    {
        if (m_stmt)
            sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Query& bind(int i, const QString& text) { return bindText(i, text.toUtf8()); }
    Query& bindText(int i, const QByteArray& utf8)
    {
        if (m_stmt)
            sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bindBlob(int i, const QByteArray& bytes)
    {
        if (!m_stmt)
            return *this;
        if (bytes.isEmpty())
            sqlite3_bind_zeroblob(m_stmt, i, 0);
        else
            sqlite3_bind_blob(m_stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error; a statement that could not be prepared is an error.
    int step();
    bool row() { return step() == SQLITE_ROW; }

    int64_t integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    QString text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col));
    }
    QByteArray blob(int col) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
        const int n = sqlite3_column_bytes(m_stmt, col);
        return p && n > 0 ? QByteArray(p, n) : QByteArray();
    }

private:
    sqlite3_stmt* m_stmt;
    StepNotes* m_notes;
    bool m_noteDamage;
};

// A copy set aside, opened only to read through a connection guarded as the live file's (its log is
// read, not folded in; without a log the file is read as it stands, and no log or index is made
// for it). Only a copy of the program's own layout is to be read, so that nothing is taken from it
// that the program would not have read from the live file. Its statements end with it.
class SetAsideCopy {
public:
    SetAsideCopy() = default;
    explicit SetAsideCopy(sqlite3* db) : m_db(db) {}
    ~SetAsideCopy();
    SetAsideCopy(SetAsideCopy&& other) noexcept
        : m_db(std::exchange(other.m_db, nullptr)), m_programLayout(other.m_programLayout),
          m_prepared(std::move(other.m_prepared))
    {
    }
    SetAsideCopy(const SetAsideCopy&) = delete;
    SetAsideCopy& operator=(const SetAsideCopy&) = delete;
    SetAsideCopy& operator=(SetAsideCopy&&) = delete;

    bool opened() const { return m_db != nullptr; }
    // Its application id, version and tables are exactly the program's.
    bool programLayout() const { return m_programLayout; }
    // Null when the copy is not open or the statement fails.
    sqlite3_stmt* prepare(const char* sql);
    // Hands `use` each row of `table` that can still be read, with its id and `columns` from 1 on,
    // read through no index: a damaged row loses itself alone, a damaged page the rows on it. A
    // row may come twice.
    void eachReadableRow(const char* table, const char* columns, const std::function<void(int64_t, const Query&)>& use);

private:
    friend class SettingsFile;
    sqlite3* m_db = nullptr;
    bool m_programLayout = false;
    std::vector<sqlite3_stmt*> m_prepared;
};

// The connection to the database file, opened at the first call that needs it. Reads of a store
// whose file does not exist yet find nothing and create nothing; the first change makes the file,
// and so does a read that sets a damaged file aside, for the fresh file to take over from the copy.
class SettingsFile {
public:
    explicit SettingsFile(QString path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const QString& path() const { return m_path; }
    // Counts the files set aside under this connection's name: the rows of a file it read from
    // before name nothing in the one that took its place.
    uint64_t generation() const { return m_generation; }

    // Ready to read: the file exists and holds the program's tables. A file set aside on the way
    // is replaced by a fresh one through the hook the registry installs (setReplaceSetAside).
    bool readable();
    // Run by a read whose open set the file aside: makes the fresh file and has it take over from
    // the copy; whether it is ready to read.
    void setReplaceSetAside(std::function<bool()> replace) { m_replaceSetAside = std::move(replace); }
    bool isReady() const { return m_state == State::Ready; }
    // Another running copy may have set the file aside and put a fresh one under its name since
    // this connection opened it: the connection then follows the name, so that a change goes into
    // the file every copy uses. Counts as a set-aside for the rows read before.
    void followLiveFile();
    // The last statement found the file damaged: the next change checks it whole first.
    bool foundDamage() const { return m_notes.damaged; }
    // A row reached through an index is not the one the index names: damage, as SQLite's own
    // findings are.
    void noteDamage() { m_notes.damaged = true; }
    // After a read that found the file damaged, outside a change: the file is checked whole now
    // and, when it fails, set aside and replaced as at an open; whether it was set aside.
    bool recheckAfterDamage();
    // Starts the one transaction of a change; SQLITE_OK, or why no change can go in.
    int begin();
    // The copy this connection has just set aside, for the fresh file made next to take over from;
    // taken once.
    bool hasCopyToTakeOver() const { return !m_copyToTakeOver.isEmpty(); }
    QString takeCopyToTakeOver() { return std::exchange(m_copyToTakeOver, QString()); }
    // The take-over from `aside` did not go in: the next change takes over from it again.
    void keepCopyToTakeOver(const QString& aside) { m_copyToTakeOver = aside; }
    SetAsideCopy openSetAsideCopy(const QString& aside);
    // Right after begin() and the take-over's inserts: what was taken over is committed on its own,
    // so that a change that fails keeps it, and the change's transaction begins again; SQLITE_OK,
    // or why the change cannot go in. `anyTaken`: the notice says the values were taken over.
    int commitTakenOver(const QString& aside, bool anyTaken);
    // One read transaction across several statements, when none is open.
    bool beginRead();
    void endRead();
    // Commits the change, or rolls it back when the commit fails.
    int commit();
    // Ends a change that failed before its commit: rolled back.
    void abandon();
    // The last change could not go into the file: the disk refused a step of it (the open, the
    // begin, a statement, the commit). The run now keeps its settings in memory, from what could
    // be read, and the change is to be made again there.
    bool takeMovedToMemory() { return std::exchange(m_movedToMemory, false); }
    void rollback();

    // `noteDamage`: a step that finds the file damaged has the next change check it whole.
    Query query(Stmt which, bool noteDamage = true);
    int changes() const { return m_db ? sqlite3_changes(m_db) : 0; }
    int64_t lastId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

    void close();

    // What the user is told about the file, once (see RegistryStore).
    // `takenOver`: the fresh file has taken over values from the copy.
    static QString takeSetAsideCopy(bool* takenOver = nullptr);
    static void setAsideCopySeen(const QString& aside);
    static QString takeKeptUnreadFile();
    static QString takeUnkeptFolder(int* reason, bool* noInode = nullptr, bool* readValues = nullptr, QString* file = nullptr);
    static void setAsideStepHook(void (*hook)(const QString& to));

private:
    enum class State { Closed, Empty, Ready };
    // How a connection is opened: to read and write (made when `create`), or only to read.
    enum class Mode { ReadWrite, Create, ReadOnly, Immutable };
    // What the content check found: the program's layout, an empty file, a later layout that
    // holds this build's tables as real tables, or one that does not.
    enum class Content { Program, Empty, Newer, Unusable };
    class CheckLock;
    // The directory entry at a path, as it was checked, opened or is about to be renamed.
    struct EntryId {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator==(const EntryId& o) const { return exists == o.exists && dev == o.dev && ino == o.ino; }
    };
    static EntryId entryId(const QString& path);

    // Open, check and lock (SettingsFile.cpp).
    bool open(bool create);
    // `made` (when given): the file the connection made, when it made one.
    int connectAndCheck(Mode mode, EntryId* made = nullptr);
    int validate(Mode mode);
    int checkContent(Content* content);
    int holdsRealTables(bool* real);
    int checkPages();
    int setJournal();
    // Set aside, and the copy read for a take-over (SettingsAside.cpp).
    bool setAside(const EntryId& checked, CheckLock& lock);
    void moveLogs(const QString& aside);
    void finishSetAside(CheckLock& lock);
    bool isSetAsideName(const QString& aside) const;
    bool setForeignLogAside(const EntryId& checked);
    void noteTakenOver(const QString& aside, bool anyTaken);
    // Run in memory: no file kept (SettingsInMemory.cpp).
    bool openOrInMemory(bool create);
    bool runInMemoryOnDefaults();
    bool runInMemoryFromFile(int rc);
    int reasonNotKept(const QString& folder, QString* file) const;
    bool openEmptyInMemory();
    bool moveToMemoryIfRefused();
    int tablesNotMade(int rc);
    void removeHalfMadeFile(const CheckLock& held);
    // Begin's (SettingsFile.cpp). Another copy set the file aside since it was opened: the
    // transaction is rolled back and the connection closed, for the change to go into the file
    // that took its place.
    bool closeIfSetAsideMeanwhile();
    // Takes the write lock for the change; a refusal of the disk moves the run to memory first.
    int beginImmediate();
    // Statements run outside a prepared Query.
    int exec(const char* sql);
    bool hasTables();
    int scalar(Stmt which, int64_t* value);

    QString m_path;
    sqlite3* m_db = nullptr;
    State m_state = State::Closed;
    uint64_t m_generation = 0;
    int m_lastError = SQLITE_OK;
    bool m_readOnly = false;
    // A later layout this build cannot read: kept as it is, neither read nor written; the store
    // works in memory instead.
    bool m_refused = false;
    // No file could be made, written or read in the folder: the store works in memory.
    bool m_unkept = false;
    int m_writeErrno = 0;
    // The file open holds a later layout: it is read, and a change fails rather than going to memory.
    bool m_newer = false;
    bool m_movedToMemory = false;
    // The system's error the last failed statement run outside a Query met, 0 when none.
    int m_execErrno = 0;
    // The file this connection's open made (or, when the open failed, the one it left), which holds
    // nothing until its tables are written, and the files beside it (the log, its index, the
    // journal) that were there before.
    EntryId m_madeHere;
    std::array<EntryId, 3> m_besideBefore {};
    // A read or a change found the file damaged (the next open checks it whole), or the disk refused
    // a write of the change under way.
    StepNotes m_notes;
    bool m_fullCheck = false;
    // The last check found another program's header, which may have come from the log.
    bool m_logChangedOwner = false;
    QDeadlineTimer m_waitUntil;
    // The entry of the file the connection opened, as it was then.
    EntryId m_opened;
    // The copy this connection has just set aside, until the fresh file made next has taken its
    // values over.
    QString m_copyToTakeOver;
    std::function<bool()> m_replaceSetAside;
    std::array<sqlite3_stmt*, size_t(Stmt::Count)> m_statements {};
};

} // namespace platform::reg
