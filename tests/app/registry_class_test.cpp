/*
 * Tests CRegistry, a registry-style API of root handles, keys and typed values over the
 * RegistryStore singleton, and shows that it shares that store with the RegEdit settings. Each
 * fixture test starts from an empty store: SetUp deletes the config and autostart folders, reloads
 * the singleton and points the object at the current-user root. The helpers storeRaw and
 * storedData go straight to RegistryStore, to plant values of types CRegistry never writes and to
 * read back raw bytes. The cases cover empty key names, missing keys, how the stored type is
 * chosen, byte encodings, the errors thrown as CRegistryError, and the listing of keys and values.
 */
#include "services/CRegistry.h"
#include "services/RegEdit.h"

#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/store/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace reg = platform::reg;

namespace {

// The registry API's predefined root handles for the current user and, on the next line, for all
// users; the class takes roots as plain numbers.
constexpr uint32_t HKCU = 0x80000001u;
constexpr uint32_t HKU = 0x80000003u;
// Names the same key as RegEdit::SettingsKey: SharesItsStoreWithTheSettings writes here and reads
// the values back as settings.
const QString TalviraKey = "Software\\Vornek Soft\\Talvira";

class CRegistryTest : public ::testing::Test {
protected:
    // The files are removed before reload so the singleton drops what it held and starts empty;
    // RootKey is set last because a new CRegistry starts at the classes root.
    void SetUp() override
    {
        QDir(platform::xdgConfigHome() + "/talvira").removeRecursively();
        QDir(platform::autostartFolder()).removeRecursively();
        reg::RegistryStore::instance().reload();
        r.RootKey(HKCU);
    }

    // Bypasses CRegistry so a test can plant types the class never writes or data it never
    // produces, such as an empty REG_SZ; a failed ASSERT returns from this helper only, not from
    // the test.
    void storeRaw(const QString& key, const QString& name, uint32_t type, const QByteArray& data)
    {
        reg::HKEY h = 0;
        ASSERT_EQ(reg::RegistryStore::instance().createKey(r.RootKey(), key, reg::KEY_ALL_SPECIFIC, &h), reg::ERROR_SUCCESS);
        ASSERT_EQ(reg::RegistryStore::instance().setValue(h, name, type, data), reg::ERROR_SUCCESS);
        reg::RegistryStore::instance().closeKey(h);
    }
    // Returns the bytes exactly as stored, without CRegistry's reading, so tests can compare
    // encodings; a failed open is recorded with EXPECT, and the caller still gets an array to
    // compare.
    QByteArray storedData(const QString& key, const QString& name)
    {
        reg::HKEY h = 0;
        EXPECT_EQ(reg::RegistryStore::instance().openKey(r.RootKey(), key, reg::KEY_QUERY_VALUE, &h), reg::ERROR_SUCCESS);
        QByteArray data;
        uint32_t type = 0;
        reg::RegistryStore::instance().readValue(h, name, &type, &data);
        reg::RegistryStore::instance().closeKey(h);
        return data;
    }

    // Both helpers use this object's current RootKey, so a test that changes the root also moves
    // where the helpers look.
    CRegistry r;
};

// A plain test without the fixture, so the default root is seen before SetUp can replace it; Init
// replaces the root too.
TEST(CRegistryObject, StartsAtTheClassesRootAndTakesAnother)
{
    CRegistry r;
    EXPECT_EQ(r.RootKey(), 0x80000000u);
    r.RootKey(HKCU);
    EXPECT_EQ(r.RootKey(), HKCU);
    r.Init(0x80000002u);
    EXPECT_EQ(r.RootKey(), 0x80000002u);
}

TEST_F(CRegistryTest, AnEmptyKeyNameIsRefusedBeforeAnyRegistryCall)
{
    // Every call here either changes the store or tests a key, and each must throw before the
    // store is touched.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"CreateKey", [&] { r.CreateKey(""); }},
        {"DeleteKey", [&] { r.DeleteKey(""); }},
        {"DeleteValue", [&] { r.DeleteValue("", "v"); }},
        {"KeyExists", [&] { r.KeyExists(""); }},
        {"SetValue", [&] { r.SetValue("", "v", "x", 1); }},
        {"ValueType", [&] { r.ValueType("", "v"); }},
    };
    // completeBaseName drops only the last suffix, so a program file named a.b.exe gives the
    // source "a.b.CRegistry".
    const QString program = QFileInfo(platform::programFilePath()).completeBaseName();
    for (const auto& [name, call] : calls) {
        try {
            call();
            // Reached only when no exception came, so a call that returns quietly counts as a
            // failure.
            ADD_FAILURE() << name << " raised nothing";
        } catch (const CRegistryError& e) {
            EXPECT_EQ(e.number(), int32_t(0x80044651u)) << name;
            EXPECT_EQ(e.number(), CRegistry::ObjectErrorBase + 18001) << name;
            EXPECT_EQ(e.source(), program + ".CRegistry") << name;
            EXPECT_EQ(e.description(), "Invalid KeyName value") << name;
        }
    }
    // Nothing was written by the refused calls.
    QStringList names;
    // An empty key name means the root for reads, so this lists the root: no values, and the
    // database file was never created.
    EXPECT_EQ(r.GetAllValueNames("", names), 0);
    EXPECT_FALSE(QFileInfo::exists(reg::RegistryStore::instance().databasePath()));
}

TEST_F(CRegistryTest, AnEmptyKeyNameMeansTheRootKeyForListsAndReads)
{
    // With all-users as the root, ".DEFAULT" and "S-1-5" are top-level keys.
    r.RootKey(HKU);
    ASSERT_TRUE(r.CreateKey("S-1-5"));
    ASSERT_TRUE(r.CreateKey(".DEFAULT\\Inner"));
    // Seeded with "stale" to show the list is replaced, not appended to; the nested "Inner" key is
    // not counted, only direct children.
    QStringList keys{"stale"};
    EXPECT_EQ(r.GetAllSubKeys("", keys), 2);
    EXPECT_EQ(keys, (QStringList{".DEFAULT", "S-1-5"}));

    // A value on the root itself can be planted only through the store, since SetValue refuses an
    // empty key name.
    reg::RegistryStore::instance().setValue(HKU, "RootValue", reg::REG_SZ, reg::encodeString("on the hive"));
    QStringList values;
    EXPECT_EQ(r.GetAllValueNames("", values), 1);
    EXPECT_EQ(values, QStringList{"RootValue"});
    EXPECT_EQ(r.GetValue("", "RootValue"), QVariant("on the hive"));
}

TEST_F(CRegistryTest, MissingKeysAndValuesAreResultsNotErrors)
{
    EXPECT_FALSE(r.KeyExists("Software\\Nowhere"));
    EXPECT_EQ(r.GetValue("Software\\Nowhere", "v", "dflt"), QVariant("dflt"));
    EXPECT_EQ(r.GetValue("Software\\Nowhere", "v"), QVariant());
    ASSERT_TRUE(r.CreateKey("Software\\Somewhere"));
    // Key names match regardless of case.
    EXPECT_TRUE(r.KeyExists("software\\SOMEWHERE"));
    EXPECT_EQ(r.GetValue("Software\\Somewhere", "v", 42), QVariant(42));
    EXPECT_EQ(r.ValueType("Software\\Somewhere", "v"), 0);
    EXPECT_EQ(r.ValueType("Software\\Nowhere", "v"), 0);
    EXPECT_FALSE(r.DeleteValue("Software\\Somewhere", "v"));
    EXPECT_FALSE(r.DeleteValue("Software\\Nowhere", "v"));
    EXPECT_FALSE(r.DeleteKey("Software\\Nowhere"));
    QStringList names{"stale"};
    EXPECT_EQ(r.GetAllSubKeys("Software\\Nowhere", names), 0);
    EXPECT_TRUE(names.isEmpty());
    names = {"stale"};
    EXPECT_EQ(r.GetAllValueNames("Software\\Nowhere", names), 0);
    EXPECT_TRUE(names.isEmpty());

    // A root that is no key at all.
    r.RootKey(0x12345678u);
    // An unknown root makes every call fail softly, with false or the default, and nothing is
    // thrown.
    EXPECT_FALSE(r.KeyExists("Software"));
    EXPECT_FALSE(r.CreateKey("Software"));
    EXPECT_FALSE(r.SetValue("Software", "v", "x", 1));
    EXPECT_EQ(r.GetValue("Software", "v", "dflt"), QVariant("dflt"));
}

TEST_F(CRegistryTest, TextIsStoredAsExpandableOnlyWithANameBetweenTwoPercentSigns)
{
    struct Case {
        QString text;
        int32_t asked;
        int32_t stored;
    };
    // The asked type, 1 or 2, is ignored: text is stored as 2 only when it holds a non-empty name
    // between two percent signs. "%%x%" holds "%x%" from its second sign, so 2; "a%%b" has only an
    // empty name, so 1; "%x%" asked as 2 stays 2; "plain" asked as 2 becomes 1.
    const Case cases[] = {
        {"%SystemRoot%\\x", 1, 2},
        {"a%b%c", 1, 2},
        {"%%x%", 1, 2},
        {"50%", 1, 1},
        {"%%", 1, 1},
        {"a%%b", 1, 1},
        {"%", 1, 1},
        {"plain", 2, 1},
        {"100% sure", 2, 1},
        {"%x%", 2, 2},
        {"", 2, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(r.SetValue("Software\\Types", "v", c.text, c.asked)) << c.text.toStdString();
        EXPECT_EQ(r.ValueType("Software\\Types", "v"), c.stored) << c.text.toStdString();
        // The data is always the UTF-8 text plus one zero byte.
        EXPECT_EQ(storedData("Software\\Types", "v"), c.text.toUtf8() + QByteArray(1, '\0')) << c.text.toStdString();
    }
}

TEST_F(CRegistryTest, EmptyTextIsOneZeroByteAndReadsBackEmpty)
{
    // A null string is stored as the single terminating zero and reads back as an empty string,
    // not as the default.
    ASSERT_TRUE(r.SetValue("Software\\T", "empty", QString(), 1));
    EXPECT_EQ(storedData("Software\\T", "empty"), QByteArray(1, '\0'));
    const QVariant v = r.GetValue("Software\\T", "empty", "dflt");
    EXPECT_EQ(v.typeId(), QMetaType::QString);
    EXPECT_EQ(v.toString(), "");
    // A text value taken from a number or other plain value.
    ASSERT_TRUE(r.SetValue("Software\\T", "n", 250, 1));
    EXPECT_EQ(r.GetValue("Software\\T", "n"), QVariant("250"));
    EXPECT_EQ(r.ValueType("Software\\T", "n"), 1);
}

TEST_F(CRegistryTest, UnknownTypesCreateTheKeyAndWriteNothing)
{
    // Types other than 1 to 5 are refused, yet the key is still created before the refusal.
    for (int32_t type : {0, 6, 7, 11, -1}) {
        // Each round starts without the key: either it is deleted or it was already absent.
        ASSERT_TRUE(r.DeleteKey("Software\\Unknown") || !r.KeyExists("Software\\Unknown"));
        EXPECT_FALSE(r.SetValue("Software\\Unknown", "v", "x", type)) << type;
        EXPECT_TRUE(r.KeyExists("Software\\Unknown")) << type;
        EXPECT_EQ(r.ValueType("Software\\Unknown", "v"), 0) << type;
    }
}

TEST_F(CRegistryTest, ValuesOfTheWrongKindWriteNothing)
{
    struct Case {
        QVariant value;
        int32_t type;
    };
    // Type 3 takes only byte arrays, and types 4 and 5 only int-sized integers; strings, doubles,
    // bools, byte arrays and 64-bit integers are refused, though the key is still made.
    const Case cases[] = {
        {QVariant("5"), 3},
        {QVariant(5), 3},
        {QVariant("5"), 4},
        {QVariant(1.0), 4},
        {QVariant(qlonglong(5)), 5},
        {QVariant(QByteArray("\x01\x02\x03\x04", 4)), 4},
        {QVariant(true), 4},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(r.SetValue("Software\\Kinds", "v", c.value, c.type)) << c.value.typeName() << " " << c.type;
        EXPECT_EQ(r.ValueType("Software\\Kinds", "v"), 0);
    }
    EXPECT_TRUE(r.KeyExists("Software\\Kinds"));
}

TEST_F(CRegistryTest, NumbersAreStoredAsLittleEndianDwords)
{
    struct Case {
        QVariant value;
        int32_t asked;
        QByteArray bytes;
        int32_t read;
    };
    // Asking for 5 still stores type 4, little-endian: 500 is 0x1F4, giving F4 01 00 00. A short
    // -1 is sign-extended to four FF bytes, an unsigned short 65535 is padded with zeros, and
    // 0x80000000u reads back as a negative int.
    const Case cases[] = {
        {QVariant(500), 4, QByteArray("\xF4\x01\x00\x00", 4), 500},
        {QVariant(500), 5, QByteArray("\xF4\x01\x00\x00", 4), 500},
        {QVariant(-2), 4, QByteArray("\xFE\xFF\xFF\xFF", 4), -2},
        {QVariant::fromValue<short>(-1), 4, QByteArray("\xFF\xFF\xFF\xFF", 4), -1},
        {QVariant::fromValue<unsigned short>(65535), 4, QByteArray("\xFF\xFF\x00\x00", 4), 65535},
        {QVariant(0x80000000u), 5, QByteArray("\x00\x00\x00\x80", 4), int32_t(0x80000000u)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(r.SetValue("Software\\N", "v", c.value, c.asked));
        EXPECT_EQ(r.ValueType("Software\\N", "v"), 4);
        EXPECT_EQ(storedData("Software\\N", "v"), c.bytes);
        const QVariant v = r.GetValue("Software\\N", "v");
        EXPECT_EQ(v.typeId(), QMetaType::Int);
        EXPECT_EQ(v.toInt(), c.read);
    }
}

TEST_F(CRegistryTest, BigEndianNumbersAreSwapped)
{
    // The stored bytes 12 34 56 78 read as 0x12345678, the byte order reversed, and the type is
    // reported as 5, as stored.
    storeRaw("Software\\BE", "v", reg::REG_DWORD_BIG_ENDIAN, QByteArray("\x12\x34\x56\x78", 4));
    EXPECT_EQ(r.GetValue("Software\\BE", "v"), QVariant(int32_t(0x12345678)));
    EXPECT_EQ(r.ValueType("Software\\BE", "v"), 5);
    storeRaw("Software\\BE", "high", reg::REG_DWORD_BIG_ENDIAN, QByteArray("\xFF\x00\x00\x01", 4));
    EXPECT_EQ(r.GetValue("Software\\BE", "high"), QVariant(int32_t(0xFF000001u)));
    // A number whose data is shorter than four bytes reads as far as it goes.
    storeRaw("Software\\BE", "short", reg::REG_DWORD, QByteArray("\x07", 1));
    EXPECT_EQ(r.GetValue("Software\\BE", "short"), QVariant(7));
}

TEST_F(CRegistryTest, BytesReadBackOneZeroByteLonger)
{
    // Cases cover empty data, one byte, inner zero bytes and 300 bytes: each is stored exactly and
    // read with one zero appended, so "\x01" reads back as "\x01\x00".
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\x01", 1), QByteArray("\x00\xFF\x10\x00", 4), QByteArray(300, 'x')}) {
        ASSERT_TRUE(r.SetValue("Software\\B", "v", bytes, 3));
        EXPECT_EQ(r.ValueType("Software\\B", "v"), 3);
        EXPECT_EQ(storedData("Software\\B", "v"), bytes);
        EXPECT_EQ(r.GetValue("Software\\B", "v"), QVariant(bytes + QByteArray(1, '\0'))) << bytes.size();
    }
    // Every type without a reading of its own comes back as bytes.
    storeRaw("Software\\B", "none", reg::REG_NONE, QByteArray("ab", 2));
    storeRaw("Software\\B", "qword", 11, QByteArray(8, '\x01'));
    EXPECT_EQ(r.GetValue("Software\\B", "none"), QVariant(QByteArray("ab\0", 3)));
    EXPECT_EQ(r.GetValue("Software\\B", "qword"), QVariant(QByteArray(8, '\x01') + QByteArray(1, '\0')));
}

TEST_F(CRegistryTest, MultiStringsReadAsTheirItemsEachEndedByAZero)
{
    // Fourteen bytes: two items, each ending in a zero, plus the list's final zero; the read gives
    // one 13-character string that keeps each item's zero and drops the final one.
    storeRaw("Software\\M", "two", reg::REG_MULTI_SZ, QByteArray("first\0second\0\0", 14));
    EXPECT_EQ(r.GetValue("Software\\M", "two"), QVariant(QString::fromUtf8("first\0second\0", 13)));
    EXPECT_EQ(r.ValueType("Software\\M", "two"), 7);
}

TEST_F(CRegistryTest, ExpandableTextIsExpandedWhenRead)
{
    // One variable is set and one unset so the result is fixed: the unset %NAME% stays as written,
    // and the backslash is left alone.
    qputenv("TALVIRA_CREG_HOME", "/home/talvira");
    qunsetenv("TALVIRA_CREG_UNSET");
    ASSERT_TRUE(r.SetValue("Software\\E", "v", "%TALVIRA_CREG_HOME%\\data;%TALVIRA_CREG_UNSET%", 1));
    EXPECT_EQ(r.ValueType("Software\\E", "v"), 2);
    EXPECT_EQ(r.GetValue("Software\\E", "v"), QVariant("/home/talvira\\data;%TALVIRA_CREG_UNSET%"));
    // A plain string value is never expanded.
    storeRaw("Software\\E", "plain", reg::REG_SZ, reg::encodeString("%TALVIRA_CREG_HOME%"));
    EXPECT_EQ(r.GetValue("Software\\E", "plain"), QVariant("%TALVIRA_CREG_HOME%"));
}

TEST_F(CRegistryTest, InnerFailuresRaiseTheComponentError)
{
    // A REG_SZ with no bytes at all can only be planted raw; reading it throws instead of
    // returning the default.
    storeRaw("Software\\F", "noBytes", reg::REG_SZ, QByteArray());
    // Lists and maps have no text form, so writing them as text throws.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"text value without data", [&] { r.GetValue("Software\\F", "noBytes", "dflt"); }},
        {"list as text", [&] { r.SetValue("Software\\F", "v", QStringList{"a", "b"}, 1); }},
        {"map as text", [&] { r.SetValue("Software\\F", "v", QVariantMap{{"a", 1}}, 2); }},
    };
    for (const auto& [what, call] : calls) {
        try {
            call();
            ADD_FAILURE() << what << " raised nothing";
        } catch (const CRegistryError& e) {
            EXPECT_EQ(e.number(), int32_t(0x80044653u)) << what;
            EXPECT_EQ(e.description(), "CRegistry component failure") << what;
            EXPECT_TRUE(e.source().endsWith(".CRegistry")) << what;
        }
    }
    // None of the failing writes left a value behind.
    EXPECT_EQ(r.ValueType("Software\\F", "v"), 0);
}

TEST_F(CRegistryTest, KeysAreCreatedListedAndDeleted)
{
    // Creating the deep key also creates "A", but only direct children are listed, so three names.
    ASSERT_TRUE(r.CreateKey("Software\\L\\b"));
    ASSERT_TRUE(r.CreateKey("Software\\L\\A\\deep"));
    ASSERT_TRUE(r.CreateKey("Software\\L\\c"));
    ASSERT_TRUE(r.CreateKey("Software\\L\\c")) << "an existing key opens";
    QStringList keys;
    EXPECT_EQ(r.GetAllSubKeys("Software\\L", keys), 3);
    EXPECT_EQ(keys, (QStringList{"A", "b", "c"}));

    // DeleteKey does not recurse: a key that still has subkeys stays.
    EXPECT_FALSE(r.DeleteKey("Software\\L\\A")) << "a key with subkeys stays";
    EXPECT_TRUE(r.DeleteKey("Software\\L\\A\\deep"));
    // The lower-case path still deletes "A", since paths match regardless of case.
    EXPECT_TRUE(r.DeleteKey("software\\l\\a"));
    EXPECT_FALSE(r.KeyExists("Software\\L\\A"));
    EXPECT_EQ(r.GetAllSubKeys("Software\\L", keys), 2);
    EXPECT_EQ(keys, (QStringList{"b", "c"}));
}

TEST_F(CRegistryTest, ValueNamesAreListedInFullAndValuesDeleted)
{
    // A 400-character name checks that names come back whole.
    const QString longName(400, u'n');
    ASSERT_TRUE(r.SetValue("Software\\V", "first", "1", 1));
    ASSERT_TRUE(r.SetValue("Software\\V", longName, 2, 4));
    // The empty name is the key's default value and is listed as "".
    ASSERT_TRUE(r.SetValue("Software\\V", "", "default", 1));
    QStringList names{"stale", "entries"};
    EXPECT_EQ(r.GetAllValueNames("Software\\V", names), 3);
    // The names are not sorted: the empty name comes last.
    EXPECT_EQ(names, (QStringList{"first", longName, ""}));

    // Value names match regardless of case; the second delete fails because the value is already
    // gone.
    EXPECT_TRUE(r.DeleteValue("Software\\V", "FIRST"));
    EXPECT_FALSE(r.DeleteValue("Software\\V", "first"));
    EXPECT_EQ(r.GetAllValueNames("Software\\V", names), 2);
    EXPECT_EQ(names, (QStringList{longName, ""}));
}

TEST_F(CRegistryTest, AnOpenKeyCanServeAsRoot)
{
    reg::HKEY h = 0;
    // The handle of an open key serves as root, and paths then resolve below it.
    ASSERT_EQ(reg::RegistryStore::instance().createKey(HKCU, TalviraKey, reg::KEY_ALL_SPECIFIC, &h), reg::ERROR_SUCCESS);
    r.RootKey(h);
    ASSERT_TRUE(r.SetValue("Sub", "v", "below the open key", 1));
    EXPECT_EQ(RegEdit::ReadSetting(RegEdit::SettingsKey + "Sub\\v"), "below the open key");
    reg::RegistryStore::instance().closeKey(h);
    // After closeKey the handle resolves to nothing, so calls through it find no key.
    EXPECT_FALSE(r.KeyExists("Sub")) << "a closed handle reaches nothing";
}

TEST_F(CRegistryTest, SharesItsStoreWithTheSettings)
{
    // Written by the class, read as a setting.
    ASSERT_TRUE(r.SetValue(TalviraKey, "Exchange", QStringLiteral("دينار بحريني"), 1));
    ASSERT_TRUE(r.SetValue(TalviraKey, "Form", 500, 4));
    EXPECT_EQ(RegEdit::ReadSetting(RegEdit::SettingsKey + "Exchange"), QStringLiteral("دينار بحريني"));
    EXPECT_EQ(RegEdit::ReadSetting(RegEdit::SettingsKey + "Form"), "500");

    // Written as settings, read by the class.
    RegEdit::WriteSetting(RegEdit::SettingsKey + "Side", "R");
    // An empty setting reads back through the class as "", not as the default.
    RegEdit::WriteSetting(RegEdit::SettingsKey + "Empty", "");
    EXPECT_EQ(r.GetValue(TalviraKey, "Side"), QVariant("R"));
    EXPECT_EQ(r.ValueType(TalviraKey, "Side"), 1);
    EXPECT_EQ(r.GetValue(TalviraKey, "Empty", "dflt"), QVariant(""));

    // Deleting the settings key is seen by the class, and after the next start too.
    RegEdit::DeleteSetting(RegEdit::SettingsKey);
    EXPECT_FALSE(r.KeyExists(TalviraKey));
    ASSERT_TRUE(r.SetValue(TalviraKey, "Helal", "3", 1));
    // reload reads the database from disk again, so the value written after the delete was saved,
    // and it is the key's only value.
    reg::RegistryStore::instance().reload();
    EXPECT_EQ(RegEdit::ReadSetting(RegEdit::SettingsKey + "Helal"), "3");
    QStringList names;
    EXPECT_EQ(r.GetAllValueNames(TalviraKey, names), 1);
}

} // namespace
