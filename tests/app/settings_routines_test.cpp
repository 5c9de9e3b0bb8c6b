/*
 * Tests of the settings routines in RegEdit and of the start-with-session entry in RegistryRun,
 * run against the RegistryStore singleton, which keeps registry-style keys in a database under the
 * configuration folder. Each test begins with the fixture's SetUp: it hooks the two routines into
 * the store, then wipes the store's folder and the autostart folder and reloads. A reload in the
 * middle of a test re-reads the store from disk, so what is read after it shows what was really
 * kept. UnwritableStore points the configuration folder at a file, so that nothing reaches disk
 * for the test's run.
 */
#include "services/RegEdit.h"
#include "app/RegistryRun.h"

#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/MsgBox.h"
#include "platform/QuitSignals.h"
#include "platform/store/RegistryStore.h"

#include "TestSupport.h"

#include <QDir>
#include <csignal>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform::reg;

namespace {

// Key plus a value name is a full value path; the FullPathsNameRootKeyAndValue rows show it
// reaches the same value as HKCU\Software\Vornek Soft\Talvira\<name>.
const QString Key = RegEdit::SettingsKey;
// The order here pairs index by index with the kept list in the damage test.
const QStringList SixSettings = {"Form", "DateShow", "Side", "MyCountry", "Helal", "Exchange"};

// The reload is what empties the singleton; removing the folders alone would leave the previous
// test's keys in memory.
void freshStore()
{
    QDir(platform::xdgConfigHome() + "/talvira").removeRecursively();
    QDir(platform::autostartFolder()).removeRecursively();
    RegistryStore::instance().reload();
}

// Any nonzero result from openKey counts as a missing key, and a key that opens is closed again at
// once.
bool keyExists(HKEY root, const QString& path)
{
    HKEY h = 0;
    if (RegistryStore::instance().openKey(root, path, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return false;
    RegistryStore::instance().closeKey(h);
    return true;
}

// Writes bytes with a type of the caller's choosing, past RegEdit's string encoding; a failed
// ASSERT returns from this helper only, and the calling test goes on.
void storeRaw(HKEY root, const QString& path, const QString& name, uint32_t type, const QByteArray& data)
{
    HKEY h = 0;
    ASSERT_EQ(RegistryStore::instance().createKey(root, path, KEY_ALL_SPECIFIC, &h), ERROR_SUCCESS);
    ASSERT_EQ(RegistryStore::instance().setValue(h, name, type, data), ERROR_SUCCESS);
    RegistryStore::instance().closeKey(h);
}

// Points the store, and the session's autostart folder, at a configuration folder that is a file:
// neither can make its own folder there. The store then keeps the settings of the run in memory.
class UnwritableStore {
public:
    // The file at m_blocked stands where the configuration folder would be, so the store cannot
    // create its folder under it; the reload makes the store look up its folder again from the
    // changed variable.
    UnwritableStore()
        : m_saved(qEnvironmentVariable("XDG_CONFIG_HOME"))
        , m_blocked(testsupport::homeDir() + "/unwritable")
    {
        testsupport::writeBytes(m_blocked, "not a folder");
        qputenv("XDG_CONFIG_HOME", m_blocked.toUtf8());
        RegistryStore::instance().reload();
    }
    // Restores the variable before the reload, so the store goes back to the test home; the note
    // of the folder it could not keep is taken and dropped so it does not reach the next test.
    ~UnwritableStore()
    {
        qputenv("XDG_CONFIG_HOME", m_saved.toUtf8());
        QFile::remove(m_blocked);
        (void)RegistryStore::takeUnkeptFolder(nullptr);
        RegistryStore::instance().reload();
    }
    QString folder() const { return m_blocked; }

private:
    QString m_saved;
    QString m_blocked;
};

class RegEditTest : public ::testing::Test {
protected:
    // Both routines are hooked before freshStore, so the wipe and every later write already run
    // with them; the run-entry tests rely on the autostart file following the run value.
    void SetUp() override
    {
        RegEdit::KeepSettingsThroughSetAside();
        RegistryRun::MirrorRunEntryAsAutostart();
        freshStore();
    }
};

// Reading a missing value gives an empty string and creates neither the key nor the database file.
TEST_F(RegEditTest, MissingKeyReadsEmpty)
{
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Side"), "");
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira"));
    // Reading creates nothing.
    EXPECT_FALSE(QFileInfo::exists(RegistryStore::instance().databasePath()));
}

// Form is written twice; the reload shows the last write, 500, was kept on disk, not only in
// memory.
TEST_F(RegEditTest, WriteCreatesTheKeyAndSurvivesTheNextStart)
{
    RegEdit::WriteSetting(Key + "Form", "250");
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira"));
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "250");
    RegEdit::WriteSetting(Key + "Exchange", QStringLiteral("دينار بحريني"));
    RegEdit::WriteSetting(Key + "Form", "500");

    RegistryStore::instance().reload();
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "500");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Exchange"), QStringLiteral("دينار بحريني"));
    // Stored as string values.
    HKEY h = 0;
    ASSERT_EQ(RegistryStore::instance().openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_QUERY_VALUE, &h),
        ERROR_SUCCESS);
    uint32_t type = 0;
    QByteArray data;
    ASSERT_EQ(RegistryStore::instance().readValue(h, "Form", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // A REG_SZ value keeps its terminating zero: "500" is stored as four bytes, the three digits
    // and a zero.
    EXPECT_EQ(data, QByteArray("500\0", 4));
    RegistryStore::instance().closeKey(h);
}

// Root names are taken short or long and path parts in any case; a trailing backslash names the
// key's default value; an unknown root, a bare root or an empty path part stores nothing. The
// HKCU\Software\Other row shows that a value read through Key must have been written under that
// key.
TEST_F(RegEditTest, FullPathsNameRootKeyAndValue)
{
    struct Case {
        QString writePath;
        QString readPath;
        bool stored;
    };
    const Case cases[] = {
        {Key + "Side", "hkcu\\SOFTWARE\\vornek soft\\TALVIRA\\side", true},
        {"HKEY_CURRENT_USER\\Software\\Vornek Soft\\Talvira\\Helal", Key + "Helal", true},
        {"HKLM\\Software\\Test\\V", "HKEY_LOCAL_MACHINE\\software\\test\\v", true},
        {"HKCR\\.tal\\V", "HKEY_CLASSES_ROOT\\.tal\\V", true},
        {"HKU\\S-1\\V", "HKEY_USERS\\S-1\\V", true},
        {"HKCU\\TopLevel", "HKCU\\TopLevel", true},               // a value of the hive's own key
        {"HKCU\\Software\\Defaulted\\", "HKCU\\Software\\Defaulted\\", true}, // the key's default value
        {"HKCU\\Software\\Other\\Side", Key + "Side", false},
        {"HKXX\\Software\\V", "HKXX\\Software\\V", false},
        {"HKCU", "HKCU", false},
        {"HKCU\\Bad\\\\Path\\V", "HKCU\\Bad\\\\Path\\V", false},
    };
    for (const Case& c : cases) {
        // A fresh store per row, so no row's write can answer another row's read.
        freshStore();
        RegEdit::WriteSetting(c.writePath, "value");
        EXPECT_EQ(RegEdit::ReadSetting(c.readPath), c.stored ? "value" : "") << c.writePath.toStdString();
    }
}

TEST_F(RegEditTest, StoredTypesReadAsText)
{
    // Used by the REG_EXPAND_SZ row, whose %TALVIRA_REG_DIR% is replaced on reading.
    qputenv("TALVIRA_REG_DIR", "/opt/talvira");
    const QString path = "Software\\Vornek Soft\\Talvira";
    struct Case {
        const char* name;
        uint32_t type;
        QByteArray data;
        QString text;
    };
    // REG_DWORD is read as a little-endian signed 32-bit number: F4 01 00 00 is 0x1F4, 500, and
    // four FF bytes give -1. A two-byte DWORD, binary, multi-string and big-endian values read as
    // empty; a REG_SZ without its zero still reads.
    const Case cases[] = {
        {"Form", REG_DWORD, QByteArray("\xF4\x01\x00\x00", 4), "500"},
        {"Zero", REG_DWORD, QByteArray(4, '\0'), "0"},
        {"AllBits", REG_DWORD, QByteArray(4, '\xFF'), "-1"},
        {"Short", REG_DWORD, QByteArray("\x01\x02", 2), ""},
        {"Text", REG_SZ, QByteArray("HUP\0", 4), "HUP"},
        {"NoZero", REG_SZ, QByteArray("HUP"), "HUP"},
        {"Expand", REG_EXPAND_SZ, QByteArray("%TALVIRA_REG_DIR%\\x\0", 20), "/opt/talvira\\x"},
        {"Bytes", REG_BINARY, QByteArray("\x01\x02", 2), ""},
        {"List", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5), ""},
        {"BigEndian", REG_DWORD_BIG_ENDIAN, QByteArray("\x00\x00\x01\xF4", 4), ""},
    };
    // All ten are stored before any read, so every read goes to a key holding all of them.
    for (const Case& c : cases)
        storeRaw(HKEY_CURRENT_USER, path, c.name, c.type, c.data);
    for (const Case& c : cases)
        EXPECT_EQ(RegEdit::ReadSetting(Key + c.name), c.text) << c.name;
}

// A path ending in the key's separator deletes the whole key with its values; the parent stays,
// and the reload shows the deletion was kept on disk.
TEST_F(RegEditTest, DeletingTheKeyRemovesAllSixSettings)
{
    for (const QString& name : SixSettings)
        RegEdit::WriteSetting(Key + name, name + "-value");
    RegEdit::DeleteSetting(Key);
    for (const QString& name : SixSettings)
        EXPECT_EQ(RegEdit::ReadSetting(Key + name), "") << name.toStdString();
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira"));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\Vornek Soft"));
    RegistryStore::instance().reload();
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira"));

    // The key comes back with the next write.
    RegEdit::WriteSetting(Key + "Helal", "2");
    // The key made again by this write holds only Helal, so Form stays empty.
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Helal"), "2");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "");
}

TEST_F(RegEditTest, DeleteSettingTakesOneValueOrAKeyWithoutSubkeys)
{
    RegEdit::WriteSetting(Key + "Side", "L");
    RegEdit::WriteSetting(Key + "Form", "250");
    // The value name matches without regard to case: SIDE removes Side and leaves Form.
    RegEdit::DeleteSetting(Key + "SIDE");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Side"), "");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "250");

    // Missing values and keys: nothing happens.
    RegEdit::DeleteSetting(Key + "Side");
    RegEdit::DeleteSetting("HKCU\\Software\\Missing\\");
    RegEdit::DeleteSetting("HKCU\\Software\\Missing\\Value");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "250");

    // A key that still has subkeys stays, as does a hive.
    RegEdit::DeleteSetting("HKCU\\Software\\Vornek Soft\\");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "250");
    RegEdit::DeleteSetting("HKCU\\");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "250");
}

TEST_F(RegEditTest, FailuresAreSilent)
{
    // Writes and deletes still work for the run, held in memory; the reload at the end finds
    // nothing, since nothing reached disk, and no call reports a failure.
    UnwritableStore blocked;
    // Where no settings can be kept they last for the run, and the next start finds none.
    RegEdit::WriteSetting(Key + "Form", "250");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "250");
    RegEdit::DeleteSetting(Key + "Form");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "");
    RegEdit::WriteSetting(Key + "Side", "L");
    RegEdit::DeleteSetting(Key);
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Side"), "");
    RegEdit::WriteSetting(Key + "Side", "L");
    RegistryStore::instance().reload();
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Side"), "");
}

// The notice of a settings file set aside is told again at the next start until the user has seen
// it: a box that a quit signal closed was not seen.
TEST_F(RegEditTest, ASetAsideIsToldAgainUntilItsNoticeIsSeen)
{
    // The copies are children of this process: one that has had a quit signal cannot make a copy
    // that has none (ctest runs every test in a process of its own).
    if (platform::quitSignalArrived())
        GTEST_SKIP() << "a quit signal came to this process before this test";
    // Each case makes its own damaged file, and the child shows the notice once; the cases differ
    // only in whether a quit signal is pending when the box opens.
    const struct {
        const char* what;
        bool quit;
    } cases[] = {
        {"the user closes the box", false},
        {"a quit signal closes the box", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshStore();
        QDir().mkpath(RegistryStore::instance().folder());
        // 9000 bytes of x are not a database, so the reload sets the file aside.
        testsupport::writeBytes(RegistryStore::instance().databasePath(), QByteArray(9000, 'x'));
        RegistryStore::instance().reload();
        (void)RegistryStore::takeSetAsideCopy();
        // The child gets a status of 0 only when the notice was shown exactly once; the handler
        // answers each box with OK and counts it.
        const int status = testsupport::runInChild([&] {
            if (c.quit) {
                // The signal is routed first, so raising SIGTERM leaves it pending in the child
                // instead of ending it.
                platform::routeQuitSignals();
                ::raise(SIGTERM);
            }
            int shown = 0;
            platform::setMsgBoxHandler([&](const platform::MsgBoxCall&) {
                ++shown;
                return int(platform::vbOK);
            });
            RegEdit::ReadSetting(Key + "Form");
            RegEdit::TellIfSettingsWereSetAside();
            return shown == 1 ? 0 : 1;
        });
        ASSERT_EQ(status, 0) << "the copy showed the notice";
        // Exactly one set-aside file, made by the reload above.
        ASSERT_EQ(QDir(RegistryStore::instance().folder()).entryList({"registry.db.corrupt-*"}, QDir::Files).size(), 1);

        // The set-aside file's data is gone, so Form reads empty; a pending set-aside copy remains
        // only when the quit signal closed the box.
        RegistryStore::instance().reload();
        EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "");
        EXPECT_EQ(!RegistryStore::takeSetAsideCopy().isEmpty(), c.quit);
    }
}

// A large settings file damaged where only a write reads, as a filler page can be: the side the
// user picks in that run is the stored side at the next start, and the other settings read before
// are kept with it.
TEST_F(RegEditTest, ASidePickedInARunThatMeetsDamageIsTheSideAtTheNextStart)
{
    // Paired by index with SixSettings; one value is Arabic text to check it survives the damage
    // as well.
    const QStringList kept = {"500", "WUP", "L", "IRAQ-Baghdad", "3", QString::fromUtf8("دينار بحريني")};
    for (qsizetype i = 0; i < SixSettings.size(); ++i)
        RegEdit::WriteSetting(Key + SixSettings[i], kept[i]);
    // A value under another root and key, to show the damage spares more than the settings key.
    const QString run = "HKLM\\" + RegistryRun::RunKeyDeletePath + "\\" + RegistryRun::RunValueName;
    RegEdit::WriteSetting(run, "C:\\Talvira\\Talvira.exe");
    RegistryStore::instance().reload();
    // The helper returns a non-empty result when it damaged the file.
    ASSERT_FALSE(testsupport::damageWhereTheNextWriteReads(RegistryStore::instance().databasePath()).isEmpty());

    // Reads are untouched by the damage, so Side still reads L before the write meets it.
    RegistryStore::instance().reload();
    ASSERT_EQ(RegEdit::ReadSetting(Key + "Side"), "L");
    RegEdit::WriteSetting(Key + "Side", "R");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Side"), "R");

    // After the reload all six are kept with Side changed to R, the run value is kept, and the
    // damaged file went aside.
    RegistryStore::instance().reload();
    QStringList expected = kept;
    expected[SixSettings.indexOf("Side")] = "R";
    QStringList stored;
    for (const QString& name : SixSettings)
        stored << RegEdit::ReadSetting(Key + name);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(RegEdit::ReadSetting(run), "C:\\Talvira\\Talvira.exe");
    EXPECT_FALSE(RegistryStore::takeSetAsideCopy().isEmpty()) << "the damaged file went aside";
}

// --- The start-with-session entry ---

TEST(RunEntryData, FolderSeparatorNameAndExtension)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* data;
    };
    const Case cases[] = {
        {"C:\\Tools", "prayer", "C:\\Tools\\prayer.exe"},
        {"C:\\", "prayer", "C:\\prayer.exe"},
        {"D:\\Program Files\\Talvira\\", "Talvira", "D:\\Program Files\\Talvira\\Talvira.exe"},
        {"\\\\server\\share", "t", "\\\\server\\share\\t.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegistryRun::RunEntryData(c.folder, c.name), c.data) << c.folder;
}

class RegistryRunTest : public RegEditTest {
protected:
    // Empty when the key or value is missing or the value is not REG_SZ, so a wrongly typed entry
    // reads as no entry.
    QString runValue()
    {
        HKEY h = 0;
        if (RegistryStore::instance().openKey(HKEY_LOCAL_MACHINE, RegistryRun::RunKeyDeletePath, KEY_QUERY_VALUE, &h))
            return {};
        QByteArray data;
        uint32_t type = 0;
        const long rc = RegistryStore::instance().readValue(h, "Talvira", &type, &data);
        RegistryStore::instance().closeKey(h);
        return rc == ERROR_SUCCESS && type == REG_SZ ? decodeString(data) : QString();
    }
    // The autostart file that mirrors the run value.
    const QString entry = platform::autostartFilePath("Talvira");
};

// WriteRunEntry stores the program's own path as the run value and writes a desktop entry whose
// Exec quotes that path.
TEST_F(RegistryRunTest, StartUpWritesTheProgramsPathAndTheAutostartEntry)
{
    RegistryRun::WriteRunEntry();
    const QString program = platform::programFilePath();
    EXPECT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    EXPECT_EQ(runValue(), program);
    EXPECT_EQ(RegEdit::ReadSetting("HKLM\\" + RegistryRun::RunKeyDeletePath + "\\Talvira"), program);
    EXPECT_EQ(QString::fromUtf8(testsupport::readBytes(entry)),
        "[Desktop Entry]\nType=Application\nName=Talvira\nExec=\"" + program + "\"\n");

    // Every start writes it again, whatever it held.
    RegistryRun::WriteRegString(RegistryRun::HKEY_LOCAL_MACHINE, RegistryRun::RunKeyWritePath, "Talvira", "/old/place");
    EXPECT_TRUE(testsupport::readBytes(entry).contains("Exec=\"/old/place\""));
    RegistryRun::WriteRunEntry();
    EXPECT_EQ(runValue(), program);
    EXPECT_TRUE(testsupport::readBytes(entry).contains(program.toUtf8()));
}

// The key path is written in lower case and deleted in mixed case, and both reach the same value.
TEST_F(RegistryRunTest, WrittenInOneCaseDeletedInTheOther)
{
    RegistryRun::WriteRegString(RegistryRun::HKEY_LOCAL_MACHINE, "Software\\microsoft\\windows\\currentversion\\run",
        "Talvira", "/opt/my apps/tal$vira");
    EXPECT_EQ(runValue(), "/opt/my apps/tal$vira");
    // In the Exec line the $ in the path is escaped, so tal$vira appears as tal\\$vira.
    EXPECT_TRUE(testsupport::readBytes(entry).endsWith("Exec=\"/opt/my apps/tal\\\\$vira\"\n"));

    const QString result = RegistryRun::DeleteRegValue(RegistryRun::HKEY_LOCAL_MACHINE,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Talvira");
    // An empty result from DeleteRegValue means the delete succeeded.
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(runValue(), "");
    EXPECT_FALSE(QFileInfo::exists(entry));
    // The key itself stays; only the value goes.
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
}

// Deleting from a key that does not exist returns empty and creates nothing, not even
// HKLM\Software.
TEST_F(RegistryRunTest, DeletingAMissingEntryChangesNothing)
{
    EXPECT_TRUE(RegistryRun::DeleteRegValue(RegistryRun::HKEY_LOCAL_MACHINE, RegistryRun::RunKeyDeletePath, "Talvira")
                    .isEmpty());
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, "Software"));
    storeRaw(HKEY_LOCAL_MACHINE, RegistryRun::RunKeyDeletePath, "Other", REG_SZ, encodeString("/usr/bin/other"));
    RegistryRun::DeleteRunEntry();
    HKEY h = 0;
    ASSERT_EQ(RegistryStore::instance().openKey(HKEY_LOCAL_MACHINE, RegistryRun::RunKeyDeletePath, KEY_QUERY_VALUE, &h),
        ERROR_SUCCESS);
    uint32_t size = 0;
    // DeleteRunEntry takes only the Talvira value; another value in the same key stays.
    EXPECT_EQ(RegistryStore::instance().queryValue(h, "Other", nullptr, nullptr, &size), ERROR_SUCCESS);
    RegistryStore::instance().closeKey(h);
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(RegistryRunTest, NoRightToWriteMeansNoEntryAndNoComplaint)
{
    {
        // With no folder to write to, neither the autostart file nor, after a reload, the run
        // value exists.
        UnwritableStore blocked;
        RegistryRun::WriteRunEntry();
        EXPECT_FALSE(QFileInfo::exists(platform::autostartFilePath("Talvira")));
        RegistryRun::DeleteRunEntry();
        RegistryRun::WriteRunEntry();
        RegistryStore::instance().reload();
        EXPECT_EQ(runValue(), "");
    }
    // After the store goes back to the test home, nothing was written there either.
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// Clearing takes the run entry and the settings key; closing writes back only Helal and MyCountry,
// and the run entry stays gone until a start writes it.
TEST_F(RegistryRunTest, ClearingAllDataAndClosingAgain)
{
    // A running program: entry written at start, settings written along the way.
    RegistryRun::WriteRunEntry();
    for (const QString& name : SixSettings)
        RegEdit::WriteSetting(Key + name, "x");

    // Clearing: the entry first, then the whole key.
    RegistryRun::DeleteRegValue(RegistryRun::HKEY_LOCAL_MACHINE, RegistryRun::RunKeyDeletePath, RegistryRun::RunValueName);
    RegEdit::DeleteSetting(Key);
    EXPECT_EQ(runValue(), "");
    EXPECT_FALSE(QFileInfo::exists(entry));
    for (const QString& name : SixSettings)
        EXPECT_EQ(RegEdit::ReadSetting(Key + name), "");

    // Closing writes Helal and MyCountry again; the entry waits for the next start.
    RegEdit::WriteSetting(Key + "Helal", "1");
    RegEdit::WriteSetting(Key + "MyCountry", "BAHRAIN-Manama");
    RegistryStore::instance().reload();
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Helal"), "1");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "MyCountry"), "BAHRAIN-Manama");
    EXPECT_EQ(RegEdit::ReadSetting(Key + "Form"), "");
    EXPECT_EQ(runValue(), "");
    EXPECT_FALSE(QFileInfo::exists(entry));
}

} // namespace
