/*
 * Tests for the shared registry store. It opens keys by path under fixed root hives and hands out
 * handles that carry access rights, keeps values with their type and raw bytes, and writes each
 * hive to its own file in a folder under the XDG config home. Each test starts from an empty
 * folder and a reloaded store, and every handle it records is closed afterwards. A reload makes
 * older handles invalid, so tests that reload clear the recorded handles instead. The tests also
 * cover case-insensitive names, limits on paths and buffers, damaged or unwritable files, and
 * mirroring the machine's Run value into an autostart entry.
 */
#include "platform/Autostart.h"
#include "platform/RegistryStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform::reg;

namespace {

// Every test goes through the one instance, so anything it holds in memory lasts across tests
// unless SetUp clears it.
RegistryStore& store() { return RegistryStore::instance(); }

class RegistryStoreTest : public ::testing::Test {
protected:
    // Removes the store's folder and the autostart folder, then reloads, so each test starts with
    // empty hives both on disk and in the singleton's memory.
    void SetUp() override
    {
        QDir(platform::xdgConfigHome() + "/talvira").removeRecursively();
        QDir(platform::autostartFolder()).removeRecursively();
        store().reload();
    }
    // Closes each handle that create() or a successful open() recorded. Tests that reload clear
    // the list first, because a handle from before a reload is no longer valid.
    void TearDown() override
    {
        for (HKEY h : m_handles)
            store().closeKey(h);
    }

    // Records the handle for TearDown even when creation fails. A failure is a non-fatal
    // expectation that names the path, and the test goes on with the returned handle.
    HKEY create(HKEY root, const QString& path, uint32_t access = KEY_ALL_SPECIFIC)
    {
        HKEY h = 0;
        EXPECT_EQ(store().createKey(root, path, access, &h), ERROR_SUCCESS) << path.toStdString();
        m_handles.push_back(h);
        return h;
    }
    // Records the handle only on success, so a test can expect ERROR_FILE_NOT_FOUND or
    // ERROR_ACCESS_DENIED without leaving anything to close.
    long open(HKEY root, const QString& path, HKEY* h, uint32_t access = KEY_ALL_SPECIFIC)
    {
        const long rc = store().openKey(root, path, access, h);
        if (rc == ERROR_SUCCESS)
            m_handles.push_back(*h);
        return rc;
    }
    // Copies the stored type out only when the caller asks for it. A failed read adds a failure
    // naming the value and returns the empty array.
    QByteArray read(HKEY key, const QString& name, uint32_t* type = nullptr)
    {
        QByteArray data;
        uint32_t t = 0;
        EXPECT_EQ(store().readValue(key, name, &t, &data), ERROR_SUCCESS) << name.toStdString();
        if (type)
            *type = t;
        return data;
    }
    // Walks indices from 0 until enumKey stops succeeding, for example past the last subkey, so
    // the names come back in the store's own enumeration order.
    QStringList subKeys(HKEY key)
    {
        QStringList names;
        QString name;
        for (uint32_t i = 0; store().enumKey(key, i, &name) == ERROR_SUCCESS; ++i)
            names << name;
        return names;
    }
    // Resets chars on every pass, because enumValue takes it as the buffer size in characters
    // (counting the terminating zero) and overwrites it with the name's length.
    QStringList valueNames(HKEY key)
    {
        QStringList names;
        for (uint32_t i = 0;; ++i) {
            QString name;
            uint32_t chars = MaxValueNameLength + 1;
            if (store().enumValue(key, i, &name, &chars) != ERROR_SUCCESS)
                break;
            names << name;
        }
        return names;
    }
    // Lists hidden and system entries as well, so that any leftover file beside the hives is
    // counted in the comparisons.
    QStringList folderEntries() const
    {
        return QDir(store().folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    // Handles to close in TearDown, filled by create() and by successful open() calls.
    std::vector<HKEY> m_handles;
};

// Keys and value names match without regard to case. A later write under another case replaces the
// data but keeps the name as first written: "Form" then "FORM" leaves one value, named "Form" and
// holding "500".
TEST_F(RegistryStoreTest, KeysAndValuesMatchWithoutCaseAndKeepTheirFirstCase)
{
    create(HKEY_CURRENT_USER, "Software\\MixedCase\\Inner");
    HKEY h = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase\\INNER", &h), ERROR_SUCCESS);
    HKEY software = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "software", &software), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(software), QStringList{"MixedCase"});

    ASSERT_EQ(store().setValue(h, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(h, "FORM", REG_SZ, encodeString("500")), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(h), QStringList{"Form"});
    EXPECT_EQ(decodeString(read(h, "fOrM")), "500");

    // Creating the same key in another case opens the existing one.
    bool created = true;
    HKEY again = 0;
    // The optional last argument reports whether the key was newly made. Here it must come back
    // false, and no second "MixedCase" subkey may appear.
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "software\\MIXEDCASE", KEY_ALL_SPECIFIC, &again, &created), ERROR_SUCCESS);
    m_handles.push_back(again);
    EXPECT_FALSE(created);
    EXPECT_EQ(subKeys(software), QStringList{"MixedCase"});
}

TEST_F(RegistryStoreTest, CreateKeyMakesEveryMissingKeyOfThePath)
{
    bool created = false;
    HKEY h = 0;
    // A trailing separator is accepted, and the missing A and B are made on the way to C. created
    // is true because C is new.
    ASSERT_EQ(store().createKey(HKEY_LOCAL_MACHINE, "A\\B\\C\\", KEY_ALL_SPECIFIC, &h, &created), ERROR_SUCCESS);
    m_handles.push_back(h);
    EXPECT_TRUE(created);
    HKEY b = 0;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "A\\B", &b), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(b), QStringList{"C"});
    // The same key in another hive does not exist.
    HKEY other = 0;
    // Hives do not share keys: A exists only under HKEY_LOCAL_MACHINE.
    EXPECT_EQ(open(HKEY_CURRENT_USER, "A", &other), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, MalformedPathsAndHandlesAreRefused)
{
    struct Case {
        QString path;
        long expected;
    };
    // A key name of 255 characters is accepted and one of 256 is refused. A leading separator, an
    // empty part between two separators and a zero inside the name are refused, while a trailing
    // separator is allowed.
    const Case cases[] = {
        {"\\Leading", ERROR_INVALID_PARAMETER},
        {"Double\\\\Separator", ERROR_INVALID_PARAMETER},
        {QString(256, u'k'), ERROR_INVALID_PARAMETER},
        {QString("Zero") + QChar(0) + "Inside", ERROR_INVALID_PARAMETER},
        {QString(255, u'k'), ERROR_SUCCESS},
        {"Trailing\\", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        HKEY h = 0;
        const long rc = store().createKey(HKEY_CURRENT_USER, c.path, KEY_ALL_SPECIFIC, &h);
        EXPECT_EQ(rc, c.expected) << c.path.size();
        if (rc == ERROR_SUCCESS)
            m_handles.push_back(h);
    }
    HKEY h = 0;
    // Root handles that the store does not know are refused with ERROR_INVALID_HANDLE, even with
    // an empty path.
    EXPECT_EQ(store().openKey(0x80000005u, "", KEY_QUERY_VALUE, &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(store().openKey(0x1234, "", KEY_QUERY_VALUE, &h), ERROR_INVALID_HANDLE);

    HKEY closed = 0;
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "Closed", KEY_ALL_SPECIFIC, &closed), ERROR_SUCCESS);
    EXPECT_EQ(store().closeKey(closed), ERROR_SUCCESS);
    // Once a handle is closed, a second close and any later use of it both report
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(store().closeKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(store().setValue(closed, "x", REG_SZ, encodeString("y")), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStoreTest, SubkeysEnumerateByNameAndValuesByCreation)
{
    const HKEY root = create(HKEY_CURRENT_USER, "Order");
    for (const char* name : {"beta", "Alpha", "gamma", "Delta"})
        create(root, name);
    // Subkeys come back sorted by name without regard to case (Alpha, beta, Delta, gamma), while
    // values keep the order they were created in (z, A, m).
    EXPECT_EQ(subKeys(root), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    for (const char* name : {"z", "A", "m"})
        ASSERT_EQ(store().setValue(root, name, REG_SZ, encodeString(name)), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(root), (QStringList{"z", "A", "m"}));

    QString name;
    // Index 4 is one past the last of the four subkeys.
    EXPECT_EQ(store().enumKey(root, 4, &name), ERROR_NO_MORE_ITEMS);
    // A buffer must hold the name and its terminating zero.
    EXPECT_EQ(store().enumKey(root, 0, &name, 5), ERROR_MORE_DATA);
    // "Alpha" has 5 characters, so a size of 5 falls short by the zero and 6 is enough.
    EXPECT_EQ(store().enumKey(root, 0, &name, 6), ERROR_SUCCESS);
    EXPECT_EQ(name, "Alpha");
    // For enumValue, chars is both input and output. A size of 1 holds only the zero of "z", so it
    // reports ERROR_MORE_DATA. With 2 it succeeds and leaves chars at 1, the name's length without
    // the zero.
    uint32_t chars = 1;
    EXPECT_EQ(store().enumValue(root, 0, &name, &chars), ERROR_MORE_DATA);
    chars = 2;
    EXPECT_EQ(store().enumValue(root, 0, &name, &chars), ERROR_SUCCESS);
    EXPECT_EQ(chars, 1u);
}

TEST_F(RegistryStoreTest, KeyInfoTellsCountsAndLongestNames)
{
    // The expected numbers: two subkeys, and the longest subkey name is "a-much-longer-subkey" at
    // 20 characters. There are three values, counting the default one with an empty name. The
    // longest value name is the 300-character one, and 10 matches the 10-byte binary value.
    const HKEY key = create(HKEY_CURRENT_USER, "Info");
    create(key, "short");
    create(key, "a-much-longer-subkey");
    ASSERT_EQ(store().setValue(key, "v", REG_BINARY, QByteArray(10, 'x')), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(key, QString(300, u'n'), REG_DWORD, QByteArray(4, '\0')), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(key, "", REG_SZ, encodeString("default")), ERROR_SUCCESS);
    KeyInfo info;
    ASSERT_EQ(store().queryInfoKey(key, &info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 2u);
    EXPECT_EQ(info.maxSubKeyLen, 20u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxValueNameLen, 300u);
    EXPECT_EQ(info.maxValueLen, 10u);
}

TEST_F(RegistryStoreTest, QueryTellsTheSizeAndRefusesAShortBuffer)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Query");
    ASSERT_EQ(store().setValue(key, "three", REG_BINARY, QByteArray("\x01\x02\x03", 3)), ERROR_SUCCESS);
    // The type number given to setValue is stored as given, even for an empty value.
    ASSERT_EQ(store().setValue(key, "empty", 11, QByteArray()), ERROR_SUCCESS);
    struct Case {
        const char* name;
        bool withBuffer;
        uint32_t bufferSize;
        long expected;
        uint32_t sizeAfter;
        bool filled;
    };
    // Without a buffer, only the size is reported. With a buffer that is too small, the call
    // reports ERROR_MORE_DATA and sets the needed size, 3. An empty value succeeds with size 0. A
    // missing value leaves the caller's size of 8 untouched.
    const Case cases[] = {
        {"three", false, 0, ERROR_SUCCESS, 3, false},
        {"three", true, 0, ERROR_MORE_DATA, 3, false},
        {"three", true, 2, ERROR_MORE_DATA, 3, false},
        {"three", true, 3, ERROR_SUCCESS, 3, true},
        {"three", true, 8, ERROR_SUCCESS, 3, true},
        {"empty", true, 0, ERROR_SUCCESS, 0, false},
        {"missing", true, 8, ERROR_FILE_NOT_FOUND, 8, false},
    };
    for (const Case& c : cases) {
        char buffer[8];
        // The buffer is filled with 0x55, so a first byte of 0x01 can only come from the query
        // copying the data in.
        std::memset(buffer, 0x55, sizeof buffer);
        uint32_t type = 0;
        uint32_t size = c.bufferSize;
        EXPECT_EQ(store().queryValue(key, c.name, &type, c.withBuffer ? buffer : nullptr, &size), c.expected)
            << c.name << " " << c.bufferSize;
        EXPECT_EQ(size, c.sizeAfter) << c.name << " " << c.bufferSize;
        EXPECT_EQ(buffer[0] == 0x01, c.filled) << c.name << " " << c.bufferSize;
        // The type is checked only where the value exists.
        if (c.expected != ERROR_FILE_NOT_FOUND)
            EXPECT_EQ(type, std::string(c.name) == "three" ? REG_BINARY : 11u);
    }
}

TEST_F(RegistryStoreTest, DeleteKeyTakesOnlyKeysWithoutSubkeys)
{
    const HKEY parent = create(HKEY_CURRENT_USER, "Del\\Parent");
    const HKEY leaf = create(parent, "Leaf");
    ASSERT_EQ(store().setValue(leaf, "v", REG_SZ, encodeString("1")), ERROR_SUCCESS);

    // A key with subkeys, a missing key and the hive itself cannot be deleted. The leaf then goes
    // even though its path is written in another case.
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "Del\\Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "Del\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a hive cannot go";
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "DEL\\parent\\LEAF"), ERROR_SUCCESS);

    HKEY h = 0;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Del\\Parent\\Leaf", &h), ERROR_FILE_NOT_FOUND);
    // A handle still open on the deleted key finds it gone.
    uint32_t size = 0;
    EXPECT_EQ(store().queryValue(leaf, "v", nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(store().setValue(leaf, "v", REG_SZ, encodeString("2")), ERROR_KEY_DELETED);
    // Re-created, the key starts empty.
    const HKEY fresh = create(HKEY_CURRENT_USER, "Del\\Parent\\Leaf");
    // A key re-created at a deleted key's path has none of the old values.
    EXPECT_EQ(store().queryValue(fresh, "v", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store().deleteValue(fresh, "v"), ERROR_FILE_NOT_FOUND);
}

// A handle opened with KEY_QUERY_VALUE can neither change values, enumerate subkeys nor create
// keys under it. One opened with KEY_ENUMERATE_SUB_KEYS can enumerate but cannot query values.
TEST_F(RegistryStoreTest, HandlesOnlyGrantTheirAccess)
{
    create(HKEY_CURRENT_USER, "Rights\\Sub");
    HKEY query = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Rights", &query, KEY_QUERY_VALUE), ERROR_SUCCESS);
    EXPECT_EQ(store().setValue(query, "v", REG_SZ, encodeString("x")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().deleteValue(query, "v"), ERROR_ACCESS_DENIED);
    QString name;
    EXPECT_EQ(store().enumKey(query, 0, &name), ERROR_ACCESS_DENIED);
    HKEY sub = 0;
    EXPECT_EQ(store().createKey(query, "New", KEY_ALL_SPECIFIC, &sub), ERROR_ACCESS_DENIED);

    HKEY enumerate = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Rights", &enumerate, KEY_ENUMERATE_SUB_KEYS), ERROR_SUCCESS);
    EXPECT_EQ(store().enumKey(enumerate, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Sub");
    uint32_t size = 0;
    EXPECT_EQ(store().queryValue(enumerate, "v", nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryStoreTest, ReopenedStoreHoldsEveryValueExactly)
{
    // Every byte from 0 to 255, so the hive file must carry zeros, line ends and high bytes and
    // give them back exactly.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    struct Item {
        HKEY hive;
        QString key;
        QString name;
        uint32_t type;
        QByteArray data;
    };
    const QString arabic = QStringLiteral("برنامج تلفيرا");
    // Covers all four hives, a default value, non-Latin text, a value name holding a space, colon,
    // percent sign, backslash, newline and tab, an empty binary value, and type numbers outside
    // the named constants.
    const QList<Item> items = {
        {HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", "MyCountry", REG_SZ, encodeString("BAHRAIN-Manama")},
        {HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", "Exchange", REG_SZ, encodeString(arabic)},
        {HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", "", REG_SZ, encodeString("default value")},
        {HKEY_CURRENT_USER, "Odd names\\" + arabic, "with space:colon%percent\\back\nline\t", REG_EXPAND_SZ,
            encodeString("%HOME%\\x")},
        {HKEY_LOCAL_MACHINE, "Bytes", "all", REG_BINARY, allBytes},
        {HKEY_LOCAL_MACHINE, "Bytes", "none", REG_BINARY, QByteArray()},
        {HKEY_CLASSES_ROOT, ".tal", "n", REG_DWORD, QByteArray("\xF4\x01\x00\x00", 4)},
        {HKEY_CLASSES_ROOT, ".tal", "be", REG_DWORD_BIG_ENDIAN, QByteArray("\x12\x34\x56\x78", 4)},
        {HKEY_USERS, "S-1\\Multi", "list", REG_MULTI_SZ, QByteArray("one\0two\0\0", 9)},
        {HKEY_USERS, "S-1\\Multi", "qword", 11, QByteArray(8, '\xFF')},
        {HKEY_USERS, "S-1\\Multi", "odd type", 0xDEADBEEFu, QByteArray("raw", 3)},
    };
    for (const Item& it : items) {
        const HKEY key = create(it.hive, it.key);
        ASSERT_EQ(store().setValue(key, it.name, it.type, it.data), ERROR_SUCCESS);
    }
    // A key with no values must also survive the reload.
    create(HKEY_CURRENT_USER, "Empty\\Key");

    // Reloading drops every handle, so the list is cleared rather than closed, and the reopened
    // handles are recorded anew.
    store().reload();
    m_handles.clear();
    for (const Item& it : items) {
        HKEY key = 0;
        ASSERT_EQ(open(it.hive, it.key, &key), ERROR_SUCCESS) << it.key.toStdString();
        uint32_t type = 0;
        EXPECT_EQ(read(key, it.name, &type), it.data) << it.name.toStdString();
        EXPECT_EQ(type, it.type) << it.name.toStdString();
    }
    HKEY talvira = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", &talvira), ERROR_SUCCESS);
    // Creation order of values, including the default value with its empty name, survives the
    // reload.
    EXPECT_EQ(valueNames(talvira), (QStringList{"MyCountry", "Exchange", ""}));
    HKEY empty = 0;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "empty\\key", &empty), ERROR_SUCCESS);
    HKEY oddKey = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Odd names", &oddKey), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(oddKey), QStringList{arabic});
}

TEST_F(RegistryStoreTest, HandlesDoNotOutliveAReload)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Before");
    store().reload();
    EXPECT_EQ(store().setValue(key, "v", REG_SZ, encodeString("x")), ERROR_INVALID_HANDLE);
    // The handle from before the reload is already invalid, so it is dropped from the list instead
    // of being closed in TearDown.
    m_handles.clear();
}

TEST_F(RegistryStoreTest, DamagedFileIsMovedAsideAndTheHiveStartsEmpty)
{
    // A good file to damage in several ways.
    const HKEY key = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString("500")), ERROR_SUCCESS);
    // The user hive's file, read here while it is good and rewritten below in each damaged form.
    const QString path = store().hiveFilePath(HKEY_CURRENT_USER);
    const QByteArray good = testsupport::readBytes(path);
    ASSERT_FALSE(good.isEmpty());
    // Every case reloads, which invalidates this handle.
    m_handles.clear();

    struct Case {
        const char* what;
        QByteArray content; // written as the file; empty with `folder` set: a folder in its place
        bool folder;
    };
    // Each form of damage must make the store refuse the whole file: a short file, garbage, bad
    // hex or escapes, a value line before any key line, an unknown line, another version number,
    // or a folder where the file belongs.
    const Case cases[] = {
        {"cut in the middle", good.left(good.size() / 2), false},
        {"cut before its end line", good.left(good.size() - 4), false},
        {"empty", QByteArray(), false},
        {"garbage", QByteArray("\x00\xFF\x13garbage\nkey:\n", 15), false},
        {"odd hex", QByteArray("talvira-registry 1\nkey:\nvalue:1:abc:x\nend\n"), false},
        {"bad escape", QByteArray("talvira-registry 1\nkey:A%2\nend\n"), false},
        {"value before any key", QByteArray("talvira-registry 1\nvalue:1:00:x\nend\n"), false},
        {"unknown line", QByteArray("talvira-registry 1\nkey:\nhello\nend\n"), false},
        {"other version", QByteArray("talvira-registry 2\nkey:\nend\n"), false},
        {"a folder in its place", QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder in each case, so the one ".corrupt-*" entry found afterwards is the
        // one this case produced.
        QDir(store().folder()).removeRecursively();
        QDir().mkpath(store().folder());
        if (c.folder)
            QDir().mkpath(path + "/inside");
        else
            testsupport::writeBytes(path, c.content);
        store().reload();

        HKEY h = 0;
        EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_QUERY_VALUE, &h),
            ERROR_FILE_NOT_FOUND);
        const QStringList aside = QDir(store().folder()).entryList({"HKEY_CURRENT_USER.hive.corrupt-*"},
            QDir::AllEntries | QDir::NoDotAndDotDot);
        // Exactly one entry is moved aside. For a file it keeps the damaged bytes unchanged, so
        // they can still be inspected.
        ASSERT_EQ(aside.size(), 1);
        if (!c.folder)
            EXPECT_EQ(testsupport::readBytes(store().folder() + "/" + aside.first()), c.content);

        // New writes work and survive the next start.
        const HKEY again = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
        ASSERT_EQ(store().setValue(again, "Side", REG_SZ, encodeString("L")), ERROR_SUCCESS);
        store().reload();
        m_handles.clear();
        HKEY reopened = 0;
        ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", &reopened), ERROR_SUCCESS);
        EXPECT_EQ(decodeString(read(reopened, "Side")), "L");
        // After a good write and another reload, the count is still one, so a good file is not
        // moved aside.
        EXPECT_EQ(QDir(store().folder()).entryList({"*.corrupt-*"}, QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }
}

// Twenty rewrites of one value and a key in a second hive leave exactly the two hive files, with
// no temporary or backup files beside them.
TEST_F(RegistryStoreTest, WritesLeaveOnlyTheHiveFiles)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString(QString::number(i))), ERROR_SUCCESS);
    create(HKEY_LOCAL_MACHINE, "Software");
    EXPECT_EQ(folderEntries(), (QStringList{"HKEY_CURRENT_USER.hive", "HKEY_LOCAL_MACHINE.hive"}));
    // Each change is on disk at once, whole.
    EXPECT_TRUE(testsupport::readBytes(store().hiveFilePath(HKEY_CURRENT_USER)).endsWith("\nend\n"));
    EXPECT_TRUE(testsupport::readBytes(store().hiveFilePath(HKEY_CURRENT_USER)).contains(":Form\n"));
}

// With a folder standing at the hive's path, every change reports ERROR_ACCESS_DENIED, and the
// store's memory goes back to how it was before the call. "v" stays "1", "w" never appears, "New"
// is not created and "Keep\\Child" is not deleted.
TEST_F(RegistryStoreTest, AChangeThatCannotBeWrittenIsUndoneAndReported)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Keep");
    create(HKEY_CURRENT_USER, "Keep\\Child");
    ASSERT_EQ(store().setValue(key, "v", REG_SZ, encodeString("1")), ERROR_SUCCESS);
    const QString path = store().hiveFilePath(HKEY_CURRENT_USER);
    const QByteArray saved = testsupport::readBytes(path);

    // A folder where the file should be replaced: no write can land.
    ASSERT_TRUE(QFile::rename(path, path + ".keep"));
    // The good file is kept under ".keep" so that, once the folder is removed, it can be put back
    // and compared byte for byte.
    ASSERT_TRUE(QDir().mkpath(path + "/blocked"));

    HKEY h = 0;
    EXPECT_EQ(store().setValue(key, "v", REG_SZ, encodeString("2")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().setValue(key, "w", REG_SZ, encodeString("2")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().deleteValue(key, "v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().createKey(HKEY_CURRENT_USER, "New\\Deep", KEY_ALL_SPECIFIC, &h), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "Keep\\Child"), ERROR_ACCESS_DENIED);

    EXPECT_EQ(decodeString(read(key, "v")), "1");
    EXPECT_EQ(valueNames(key), QStringList{"v"});
    EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "New", KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Keep\\Child", &h), ERROR_SUCCESS);
    // No half-written file is left next to the hive.
    EXPECT_EQ(folderEntries(), (QStringList{"HKEY_CURRENT_USER.hive", "HKEY_CURRENT_USER.hive.keep"}));

    QDir(path).removeRecursively();
    ASSERT_TRUE(QFile::rename(path + ".keep", path));
    // None of the failed changes reached the saved file.
    EXPECT_EQ(testsupport::readBytes(path), saved);
}

// Puts a plain file where the store's folder would go, so nothing can be written. Creating and
// writing report ERROR_ACCESS_DENIED and nothing can be found. The variable is restored and the
// store reloaded at the end, so later tests use their usual folder.
TEST_F(RegistryStoreTest, NoFolderForTheStoreMeansNoWrite)
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString blocked = testsupport::homeDir() + "/blocked-config";
    QDir().mkpath(blocked);
    testsupport::writeBytes(blocked + "/talvira", "a file where the folder should be");
    qputenv("XDG_CONFIG_HOME", blocked.toUtf8());
    store().reload();

    HKEY h = 0;
    EXPECT_EQ(store().createKey(HKEY_LOCAL_MACHINE, "Software", KEY_ALL_SPECIFIC, &h), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().openKey(HKEY_LOCAL_MACHINE, "Software", KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store().setValue(HKEY_LOCAL_MACHINE, "v", REG_SZ, encodeString("x")), ERROR_ACCESS_DENIED);

    qputenv("XDG_CONFIG_HOME", xdg.toUtf8());
    store().reload();
    QDir(blocked).removeRecursively();
}

// Only the machine hive's Run key is mirrored, and only for the program's own value, which is
// matched without regard to case. The entry is named after the program however the value's name
// was written, and its Exec line holds the quoted path. Other values, and the same value under the
// user hive, give no entry.
TEST_F(RegistryStoreTest, TheProgramsRunValueIsMirroredAsAnAutostartEntry)
{
    const QString entry = platform::autostartFilePath("Talvira");
    // A path given in mixed case still reaches the Run key.
    const HKEY run = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\microsoft\\Windows\\CurrentVersion\\RUN");
    ASSERT_EQ(store().setValue(run, "Other", REG_SZ, encodeString("/usr/bin/other")), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(platform::autostartFilePath("Other")));

    const HKEY userRun = create(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_EQ(store().setValue(userRun, "Talvira", REG_SZ, encodeString("/usr/bin/talvira")), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry)) << "only the machine's Run key starts the program";

    ASSERT_EQ(store().setValue(run, "TALVIRA", REG_SZ, encodeString("/opt/talvira/talvira")), ERROR_SUCCESS);
    EXPECT_EQ(testsupport::readBytes(entry),
        "[Desktop Entry]\nType=Application\nName=Talvira\nExec=\"/opt/talvira/talvira\"\n");

    // Deleting the value, or the Run key itself, removes the entry.
    ASSERT_EQ(store().deleteValue(run, "talvira"), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));
    ASSERT_EQ(store().setValue(run, "Talvira", REG_SZ, encodeString("/opt/talvira/talvira")), ERROR_SUCCESS);
    ASSERT_TRUE(QFileInfo::exists(entry));
    ASSERT_EQ(store().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));

    // A value that holds no path to start gives no entry.
    const HKEY again = create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    // A value with a non-string type gives no entry.
    ASSERT_EQ(store().setValue(again, "Talvira", REG_DWORD, QByteArray(4, '\1')), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));
}

} // namespace
