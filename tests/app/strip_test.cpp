#include "StripFixture.h"

#include "FailingDisk.h"
#include "PrivateMount.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

#include "app/RegistryRun.h"
#include "measures/frmKafarat.h"
#include "platform/store/RegistryStore.h"
#include "platform/TextFile.h"
#include "occasions/CountryList.h"

namespace {
const QString kFailure = QStringLiteral(" الرجاء التأكد من وجود الملفات المرفقة مع البرنامج ");
}

TEST_F(StripTest, FirstStartWritesDefaultsAndShowsTheHijriLineOnly)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    EXPECT_EQ(read("Form"), QStringLiteral("250"));
    EXPECT_EQ(read("Side"), QStringLiteral("C"));
    EXPECT_EQ(read("DateShow"), QStringLiteral("HUP"));
    EXPECT_EQ(read("MyCountry"), QString());
    EXPECT_EQ(read("Helal"), QString());
    EXPECT_EQ(strip->height(), platform::px(250));
    EXPECT_EQ(strip->width(), 216);
    EXPECT_EQ(strip->y(), 0);
    EXPECT_EQ(topTw(strip->lblDate), 0);
    EXPECT_GE(topTw(strip->lblWaqt), 240);
    EXPECT_EQ(strip->Text1->Text(), QStringLiteral("1"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(strip->comCountry->count(), 301);
    EXPECT_EQ(strip->comCountry->currentText(), QString());
}

TEST_F(StripTest, StartUpFailuresShowTheOneMessageAndShowNoWindow)
{
    struct Case {
        const char* form;
        bool withFile;
        bool runEntry;   // written at step 2, before the file is read; not when the height fails first
        const char* city;
    } cases[] = {
        { "abc", true, false, "" },
        // Numbers the strip cannot take as its height fail the same way.
        { "nan", true, false, "" },
        { "inf", true, false, "" },
        { "-5", true, false, "" },
        { "1e9", true, false, "" },
        { "0", true, false, "" },
        { "250", false, true, "" },
        { "", false, true, "" },
        // The reload that a stored city sets off at step 4 fails without a word; step 7 then ends it.
        { "250", false, true, "USA-Miami" },
    };
    const QString autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Talvira.desktop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
        RegistryRun::DeleteRunEntry();
        ASSERT_FALSE(QFile::exists(autostart));
        QFile::remove(folder.filePath(QStringLiteral("txtCountry.txt")));
        if (c.withFile)
            writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
        if (*c.form)
            write("Form", QString::fromLatin1(c.form));
        if (*c.city)
            write("MyCountry", QString::fromLatin1(c.city));
        boxes.clear();
        EXPECT_FALSE(start());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, kFailure);
        EXPECT_EQ(boxes[0].style, 0);
        EXPECT_EQ(boxes[0].title, platform::ProgramTitle);
        EXPECT_FALSE(strip->isVisible());
        EXPECT_FALSE(strip->Timer1->Enabled());
        EXPECT_EQ(QFile::exists(autostart), c.runEntry);
    }
}

TEST_F(StripTest, AFirstStartWhereNoSettingsCanBeKeptRunsOnDefaultsAndSaysWhyOnce)
{
    // The settings' folder cannot be made: a file stands in its place.
    const QString saved = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString config = folder.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    testsupport::writeBytes(config + QStringLiteral("/talvira"), "not a folder");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    platform::reg::RegistryStore::instance().reload();
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });

    const bool started = start();
    qputenv("XDG_CONFIG_HOME", saved.toUtf8());
    EXPECT_TRUE(started);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("تعذر حفظ الإعدادات في المجلد:"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(config + QStringLiteral("/talvira"))) << boxes[0].text.toStdString();
    // The run goes on its defaults, kept in memory.
    EXPECT_EQ(read("Form"), QStringLiteral("250"));
    EXPECT_EQ(read("Side"), QStringLiteral("C"));
    strip->Form_Unload();
    EXPECT_EQ(boxes.size(), 1) << "told once";
    platform::reg::RegistryStore::instance().reload();
}

// A damaged settings file is told once, at the start that first can, and the box says truly what
// the program now runs on: the values the fresh file took over from the copy set aside, or its
// defaults when there were none to take.
TEST_F(StripTest, TheSetAsideNoticeSaysWhetherTheValuesWereTakenOver)
{
    using platform::reg::RegistryStore;
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    const QString moved = QStringLiteral("تعذرت قراءة ملف الإعدادات، فنُقل إلى:");
    const QString onDefaults = QStringLiteral("ويعمل البرنامج الآن بالإعدادات الافتراضية.");
    const QString onTakenOver = QStringLiteral("ويعمل البرنامج الآن بما أمكنت قراءته منه، وبالإعدادات الافتراضية لما سواه.");
    enum class Damage { WhereOnlyAWriteReads, NoDatabase, FreePageCount };
    struct Case {
        const char* what;
        QStringList stored; // name, value, ... below the settings key
        Damage damage;
        int toldAtStart;
        bool takenOver;
        const char* sideAfter;
    } cases[] = {
        // The start's first change is its start-with-the-session entry, after the notice: the
        // next start tells it, from what the lock file kept.
        { "a start meets the damage after its notice", { "Form", "250", "Side", "L" }, Damage::WhereOnlyAWriteReads, 2, true, "L" },
        // No height stored: its default is written, and meets the damage, before the notice.
        { "a start meets the damage before its notice", { "Side", "L" }, Damage::WhereOnlyAWriteReads, 1, true, "L" },
        { "the damaged file held no settings", {}, Damage::WhereOnlyAWriteReads, 1, false, "C" },
        { "the file is no database", {}, Damage::NoDatabase, 1, false, "C" },
        // Every value can still be read, but the check at start fails: the file is set aside by the
        // start's first read, and the fresh file takes over what the copy held.
        { "the check at start fails on a file whose values can be read", { "Form", "250", "Side", "L" }, Damage::FreePageCount, 1,
            true, "L" },
        { "the check at start fails on a file without settings", {}, Damage::FreePageCount, 1, false, "C" },
    };
    const auto freshFolder = [] {
        QDir(RegistryStore::instance().folder()).removeRecursively();
        RegistryStore::instance().reload();
        (void)RegistryStore::takeSetAsideCopy();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder();
        const QString db = RegistryStore::instance().databasePath();
        if (c.damage == Damage::NoDatabase) {
            ASSERT_TRUE(QDir().mkpath(RegistryStore::instance().folder()));
            testsupport::writeBytes(db, QByteArray(9000, 'x'));
        } else {
            RegEdit::WriteSetting(QStringLiteral("HKCU\\Software\\Another\\Name"), QStringLiteral("kept elsewhere"));
            for (qsizetype i = 0; i + 1 < c.stored.size(); i += 2)
                RegEdit::WriteSetting(RegEdit::SettingsKey + c.stored[i], c.stored[i + 1]);
            RegistryStore::instance().reload();
            if (c.damage == Damage::WhereOnlyAWriteReads) {
                ASSERT_FALSE(testsupport::damageWhereTheNextWriteReads(db).isEmpty());
            } else {
                // The header's count of free pages says three where there are none.
                ASSERT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
                QByteArray bytes = testsupport::readBytes(db);
                ASSERT_GT(bytes.size(), 40);
                bytes.replace(36, 4, QByteArray("\0\0\0\3", 4));
                testsupport::writeBytes(db, bytes);
            }
        }
        RegistryStore::instance().reload();

        QList<int> toldAt;
        for (int run = 1; run <= 3; ++run) {
            boxes.clear();
            ASSERT_TRUE(start());
            for (const platform::MsgBoxCall& box : std::as_const(boxes)) {
                if (!box.text.startsWith(moved))
                    continue;
                toldAt << run;
                EXPECT_TRUE(box.text.endsWith(c.takenOver ? onTakenOver : onDefaults)) << box.text.toStdString();
            }
            strip->Form_Unload();
            strip.reset();
            // The run ends: what it has not told lives on only in the lock file.
            (void)RegistryStore::takeSetAsideCopy();
            RegistryStore::instance().reload();
        }
        EXPECT_EQ(toldAt, QList<int>{ c.toldAtStart });
        EXPECT_EQ(read("Side"), QString::fromLatin1(c.sideAfter));
    }
    freshFolder();
}

// The usual damage after a crash: the check at start fails, though every value can still be read. The
// start shows the strip as the user left it (height, side, city, and the weights window's currency),
// and its notice says that the program runs on what it could read.
TEST_F(StripTest, AStartWhoseCheckFailsShowsTheValuesThatCanStillBeRead)
{
    using platform::reg::RegistryStore;
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama"), QStringLiteral("IRAQ-Baghdad") });
    QDir(RegistryStore::instance().folder()).removeRecursively();
    RegistryStore::instance().reload();
    (void)RegistryStore::takeSetAsideCopy();
    const QString currency = QStringLiteral("جنيه مصري");
    write("Form", QStringLiteral("500"));
    write("Side", QStringLiteral("L"));
    write("MyCountry", QStringLiteral("IRAQ-Baghdad"));
    write("Exchange", currency);
    RegistryStore::instance().reload();
    // The header's count of free pages says three where there are none.
    const QString db = RegistryStore::instance().databasePath();
    ASSERT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
    QByteArray bytes = testsupport::readBytes(db);
    ASSERT_GT(bytes.size(), 40);
    bytes.replace(36, 4, QByteArray("\0\0\0\3", 4));
    testsupport::writeBytes(db, bytes);
    RegistryStore::instance().reload();

    ASSERT_TRUE(start());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("تعذرت قراءة ملف الإعدادات، فنُقل إلى:"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("ويعمل البرنامج الآن بما أمكنت قراءته منه، وبالإعدادات الافتراضية لما سواه.")))
        << boxes[0].text.toStdString();
    const QStringList aside = QDir(RegistryStore::instance().folder()).entryList({ QStringLiteral("registry.db.corrupt-*") }, QDir::Files);
    EXPECT_EQ(aside.filter(QRegularExpression(QStringLiteral("-\\d{6}$"))).size(), 1) << aside.join(u' ').toStdString();
    EXPECT_EQ(strip->height(), platform::px(500));
    EXPECT_EQ(strip->x(), platform::px(800));
    EXPECT_EQ(strip->txtCountry->Text(), QStringLiteral("IRAQ-Baghdad"));
    strip->show();
    strip->cmdKafarat_Click();
    frmKafarat* weights = frmKafarat::loaded();
    ASSERT_TRUE(weights);
    EXPECT_EQ(weights->ComExchange->Text(), currency);
    weights->close();
    strip->Form_Unload();
    EXPECT_EQ(read("MyCountry"), QStringLiteral("IRAQ-Baghdad"));
    QDir(RegistryStore::instance().folder()).removeRecursively();
    RegistryStore::instance().reload();
}

// Damage in the settings file that SQLite can still read past: every setting whose row can be read
// comes through the start (the strip shows it, and it is stored after the run), whatever index, page
// or other row is damaged, and the start writes its defaults over none of them. A small file is
// checked at the first open; in a large one (more pages than a start checks) a read or a change of
// the start meets the damage. The set-aside a killed copy left halfway, and a take-over the disk
// refused, are taken over by the next start.
TEST_F(StripTest, EverySettingSQLiteCanStillReadComesThroughTheDamage)
{
    using platform::reg::RegistryStore;
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama"), QStringLiteral("IRAQ-Baghdad") });
    const QString currency = QStringLiteral("جنيه مصري");
    const QList<std::pair<const char*, QString>> stored = {
        { "Form", QStringLiteral("500") }, { "DateShow", QStringLiteral("HWUP") }, { "Side", QStringLiteral("L") },
        { "MyCountry", QStringLiteral("IRAQ-Baghdad") }, { "Helal", QStringLiteral("3") }, { "Exchange", currency },
    };
    const QStringList all = { "Form", "DateShow", "Side", "MyCountry", "Helal", "Exchange" };
    const QStringList readableCells = { "Form", "DateShow", "MyCountry", "Exchange" };
    enum class Damage {
        ValuesIndexPage,
        ValuesUniqueIndexPage,
        KeysUniqueIndexPage,
        SettingsKeyRow,
        TwoValueCells,
        KilledHalfway,
        RefusedByTheDisk,
        VersionToWrite,
        SharedRowId,
        SettingsKeyRowAndKeysIndex,
        LeafBeforeTheSettings,
        SideGetsFormsIdAmongManyValues,
        DateShowGetsHelalsIdAmongManyValues,
        MyCountryGetsTheRunValuesIdAmongManyValues,
    };
    struct Case {
        const char* what;
        Damage damage;
        bool large;
        QStringList through;
    };
    const Case cases[] = {
        { "the values' index page", Damage::ValuesIndexPage, false, all },
        { "the values' index page, large file", Damage::ValuesIndexPage, true, all },
        { "the values' unique index page", Damage::ValuesUniqueIndexPage, false, all },
        { "the values' unique index page, large file", Damage::ValuesUniqueIndexPage, true, all },
        { "the keys' unique index page", Damage::KeysUniqueIndexPage, false, all },
        { "the keys' unique index page, large file", Damage::KeysUniqueIndexPage, true, all },
        { "the settings key's own row", Damage::SettingsKeyRow, false, all },
        { "the settings key's own row, large file", Damage::SettingsKeyRow, true, all },
        { "two cells on the values' page (Side, Helal)", Damage::TwoValueCells, false, readableCells },
        { "two cells on the values' page (Side, Helal), large file", Damage::TwoValueCells, true, readableCells },
        { "a set-aside a killed copy left halfway", Damage::KilledHalfway, false, all },
        { "a take-over the disk refused, then a start with room", Damage::RefusedByTheDisk, false, all },
        // SQLite opens the file only to read, without a word, though the disk takes writes.
        { "the header's version to write above 2", Damage::VersionToWrite, false, all },
        { "one byte gives Side's row the id of Form's", Damage::SharedRowId, false, all },
        { "one byte gives Side's row the id of Form's, large file", Damage::SharedRowId, true, all },
        // Only the start-with-the-session value, in a key of its own, can be read.
        { "the settings key's own row and the keys' unique index page", Damage::SettingsKeyRowAndKeysIndex, false, {} },
        // A scan of the values' rows stops at the damaged leaf; the rows past it are still read.
        { "a leaf before the settings in a values table of several pages", Damage::LeafBeforeTheSettings, false, all },
        // Among 6,000 values of another key the lookup of a value through the index lands on the
        // damaged row: a read that would give Side's "L" for the height, the day offset read as the
        // layout, and the start's write of its start-with-the-session value over the city.
        { "one byte gives Side's row the id of Form's, among 6,000 values", Damage::SideGetsFormsIdAmongManyValues, true, all },
        { "one byte gives DateShow's row the id of Helal's, among 6,000 values", Damage::DateShowGetsHelalsIdAmongManyValues, true,
            all },
        { "one byte gives MyCountry's row the id of the start-with-the-session value's, among 6,000 values",
            Damage::MyCountryGetsTheRunValuesIdAmongManyValues, true, all },
    };
    // The values a start looks up, in its order (the start-with-the-session value is written after
    // the height is read), by their folded names: those before `name`.
    const auto readBefore = [](const char* name) {
        QList<const char*> before;
        for (const char* each : { "form", "talvira", "side", "mycountry", "helal", "dateshow", "exchange" }) {
            if (qstrcmp(each, name) == 0)
                break;
            before << each;
        }
        return before;
    };
    // The value row damaged, and the row whose id it gets, by their folded names.
    const auto rowsSharingAnId = [](Damage damage) -> std::pair<const char*, const char*> {
        switch (damage) {
        case Damage::SideGetsFormsIdAmongManyValues:
            return { "side", "form" };
        case Damage::DateShowGetsHelalsIdAmongManyValues:
            return { "dateshow", "helal" };
        case Damage::MyCountryGetsTheRunValuesIdAmongManyValues:
            return { "mycountry", "talvira" };
        default:
            return { nullptr, nullptr };
        }
    };
    const QString setAsideLine = QStringLiteral("تعذرت قراءة ملف الإعدادات، فنُقل إلى:");
    const QString onDefaults = QStringLiteral("ويعمل البرنامج الآن بالإعدادات الافتراضية.");
    const QString onTakenOver = QStringLiteral("ويعمل البرنامج الآن بما أمكنت قراءته منه، وبالإعدادات الافتراضية لما سواه.");
    const QString folder = RegistryStore::instance().folder();
    const QString db = RegistryStore::instance().databasePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [damagedRow, idOf] = rowsSharingAnId(c.damage);
        // Among many values, the settings' rows come after the first `before` of them: the file is
        // damaged at the first place where the lookup of the value asked for meets the damaged row,
        // and the start's lookups before it do not.
        for (int before = 1;; ++before) {
            QDir(folder).removeRecursively();
            RegistryStore::instance().reload();
            (void)RegistryStore::takeSetAsideCopy();
            // Values of another key, stored first: the values' table takes several pages, and the
            // settings' rows come after the filler's.
            for (int i = 0; c.damage == Damage::LeafBeforeTheSettings && i < 16; ++i)
                RegEdit::WriteSetting(QStringLiteral("HKCU\\Software\\Another\\Filler%1").arg(i), QString(900, u'x'));
            if (damagedRow) {
                RegEdit::WriteSetting(QStringLiteral("HKLM\\Software\\Value0"), QString());
                ASSERT_TRUE(testsupport::addMachineValues(db, 1, before));
                // In the order the program first stores them: the height, the start-with-the-session
                // value, the side and the layout at a first start, the day offset and the city as it
                // closes, the currency once the weights window is used.
                for (const char* first : { "Form", "", "Side", "DateShow", "Helal", "MyCountry", "Exchange" }) {
                    if (!*first)
                        RegistryRun::WriteRunEntry();
                    for (const auto& [name, value] : stored) {
                        if (qstrcmp(name, first) == 0)
                            write(name, value);
                    }
                }
                ASSERT_TRUE(testsupport::addMachineValues(db, before, 6000));
            } else {
                for (const auto& [name, value] : stored)
                    write(name, value);
                // As an earlier start left it: the start-with-the-session value beside the settings.
                RegistryRun::WriteRunEntry();
            }
            RegistryStore::instance().reload();
            if (!damagedRow || testsupport::theLookupOfAskedMeetsTheDamageFirst(db, damagedRow, idOf, readBefore(idOf)))
                break;
            // The ids stay one-byte numbers.
            ASSERT_LT(before, 100) << "no place among the values where the lookup of " << idOf << " meets the damage first";
        }
        ASSERT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
        if (c.large && !damagedRow) {
            ASSERT_TRUE(testsupport::growWithFreePages(db));
        }
        const qint64 settingsKey = testsupport::firstNumber(db, "SELECT id FROM keys WHERE folded = 'talvira'");
        const auto rowOf = [&](const char* folded) {
            return testsupport::firstNumber(db, QByteArray("SELECT id FROM vals WHERE folded = '").append(folded).append("' AND key = ").append(QByteArray::number(settingsKey)).constData());
        };
        switch (c.damage) {
        case Damage::ValuesIndexPage:
        case Damage::KilledHalfway:
        case Damage::RefusedByTheDisk:
            ASSERT_TRUE(testsupport::damagePageOf(db, "vals_by_key"));
            break;
        case Damage::ValuesUniqueIndexPage:
            ASSERT_TRUE(testsupport::damagePageOf(db, "sqlite_autoindex_vals_1"));
            break;
        case Damage::KeysUniqueIndexPage:
            ASSERT_TRUE(testsupport::damagePageOf(db, "sqlite_autoindex_keys_1"));
            break;
        case Damage::SettingsKeyRow:
            ASSERT_TRUE(testsupport::damageRowsOf(db, "keys", { settingsKey }));
            break;
        case Damage::TwoValueCells:
            ASSERT_TRUE(testsupport::damageRowsOf(db, "vals", { rowOf("side"), rowOf("helal") }));
            break;
        case Damage::VersionToWrite: {
            QByteArray bytes = testsupport::readBytes(db);
            ASSERT_EQ(bytes.at(18), 2);
            bytes[18] = 3;
            testsupport::writeBytes(db, bytes);
            break;
        }
        case Damage::SharedRowId:
            ASSERT_TRUE(testsupport::giveRowTheIdOf(db, "vals", rowOf("side"), rowOf("form")));
            break;
        case Damage::SideGetsFormsIdAmongManyValues:
        case Damage::DateShowGetsHelalsIdAmongManyValues:
        case Damage::MyCountryGetsTheRunValuesIdAmongManyValues: {
            const auto idOfValue = [&](const char* folded) {
                return testsupport::firstNumber(db, QByteArray("SELECT id FROM vals WHERE folded = '").append(folded).append("'").constData());
            };
            ASSERT_GT(testsupport::firstNumber(db, "PRAGMA page_count"), 256);
            ASSERT_TRUE(testsupport::giveRowTheIdOf(db, "vals", idOfValue(damagedRow), idOfValue(idOf)));
            break;
        }
        case Damage::SettingsKeyRowAndKeysIndex:
            ASSERT_TRUE(testsupport::damageRowsOf(db, "keys", { settingsKey }));
            ASSERT_TRUE(testsupport::damagePageOf(db, "sqlite_autoindex_keys_1"));
            break;
        case Damage::LeafBeforeTheSettings: {
            const qint64 firstFiller = testsupport::firstNumber(db, "SELECT min(id) FROM vals WHERE folded = 'filler0'");
            ASSERT_GT(testsupport::firstNumber(db, "SELECT count(*) FROM dbstat WHERE name = 'vals' AND pagetype = 'leaf'"), 2);
            ASSERT_TRUE(testsupport::damageLeafHolding(db, "vals", firstFiller));
            break;
        }
        }
        RegistryStore::instance().reload();
        if (c.damage == Damage::KilledHalfway) {
            // A log beside the file, which the set-aside moves after the file: the copy is killed
            // between the two moves.
            ASSERT_TRUE(testsupport::leaveChangeInLog(db, "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Logged', 'logged', 1)"));
            const int status = testsupport::runInChild([&] {
                RegistryStore::setAsideStepHook([](const QString& to) {
                    if (to.endsWith(QStringLiteral("-wal")))
                        ::_exit(3);
                });
                (void)read("Form");
                return 0;
            });
            ASSERT_EQ(status, 3);
            ASSERT_FALSE(QFileInfo::exists(db));
        }
        if (c.damage == Damage::RefusedByTheDisk) {
            {
                testsupport::FailingDisk disk(testsupport::FailingDisk::NoRoomInLog);
                ASSERT_TRUE(start());
            }
            strip->Form_Unload();
            strip.reset();
            (void)RegistryStore::takeSetAsideCopy();
            (void)RegistryStore::takeUnkeptFolder(nullptr);
            RegistryStore::instance().reload();
            ASSERT_FALSE(QFileInfo::exists(db)) << "the disk refused the fresh file";
        }

        boxes.clear();
        ASSERT_TRUE(start());
        // The notice's last line says what the strip shows: what could be read, or the defaults.
        int told = 0;
        for (const platform::MsgBoxCall& box : std::as_const(boxes)) {
            if (!box.text.startsWith(setAsideLine))
                continue;
            ++told;
            EXPECT_TRUE(box.text.endsWith(c.through.isEmpty() ? onDefaults : onTakenOver)) << box.text.toStdString();
        }
        // A small file fails its check at this start's open; a large one may be set aside after
        // the notices of the start, and is told at the next one.
        if (!c.large && c.damage != Damage::RefusedByTheDisk) {
            EXPECT_EQ(told, 1) << "the set-aside is told";
        }
        // The disk takes writes: nothing says the settings cannot be kept.
        for (const platform::MsgBoxCall& box : std::as_const(boxes))
            EXPECT_FALSE(box.text.startsWith(QStringLiteral("تعذر حفظ الإعدادات في المجلد:"))) << box.text.toStdString();
        QStringList shown;
        if (strip->height() == platform::px(500))
            shown << "Form";
        if (strip->Option4->Value())
            shown << "DateShow";
        if (strip->x() == platform::px(800))
            shown << "Side";
        if (strip->txtCountry->Text() == QStringLiteral("IRAQ-Baghdad"))
            shown << "MyCountry";
        if (strip->Text1->Text() == QStringLiteral("3"))
            shown << "Helal";
        strip->show();
        strip->cmdKafarat_Click();
        frmKafarat* weights = frmKafarat::loaded();
        ASSERT_TRUE(weights);
        if (weights->ComExchange->Text() == currency)
            shown << "Exchange";
        weights->close();
        EXPECT_EQ(shown.join(u' ').toStdString(), c.through.join(u' ').toStdString()) << "shown by the start";
        strip->Form_Unload();
        strip.reset();
        (void)RegistryStore::takeSetAsideCopy();
        RegistryStore::instance().reload();
        QStringList kept;
        for (const auto& [name, value] : stored) {
            if (read(name) == value)
                kept << QString::fromLatin1(name);
        }
        EXPECT_EQ(kept.join(u' ').toStdString(), c.through.join(u' ').toStdString()) << "stored after the run";
    }
    QDir(folder).removeRecursively();
    RegistryStore::instance().reload();
}

// A header whose version to write SQLite does not know (the program only ever writes 1 or 2): SQLite
// opens the file only to read, without a word, on a disk that takes writes. The start sets it aside
// as damage and shows the values taken over; a side the user picks is kept, and the next start
// reads it, telling nothing.
TEST_F(StripTest, AFileSQLiteOnlyReadsOnADiskThatTakesWritesIsSetAsideAndTheSidePickedIsKept)
{
    using platform::reg::RegistryStore;
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    const int screenTw = platform::twips(QGuiApplication::primaryScreen()->geometry().width());
    const QString db = RegistryStore::instance().databasePath();
    for (const bool large : { false, true }) {
        SCOPED_TRACE(large ? "a file of more pages than a start checks" : "a small file");
        QDir(RegistryStore::instance().folder()).removeRecursively();
        RegistryStore::instance().reload();
        (void)RegistryStore::takeSetAsideCopy();
        write("Form", QStringLiteral("500"));
        write("Side", QStringLiteral("L"));
        RegistryRun::WriteRunEntry();
        RegistryStore::instance().reload();
        if (large) {
            ASSERT_TRUE(testsupport::growWithFreePages(db));
        }
        ASSERT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
        QByteArray bytes = testsupport::readBytes(db);
        ASSERT_EQ(bytes.at(18), 2);
        bytes[18] = 3;
        testsupport::writeBytes(db, bytes);
        RegistryStore::instance().reload();

        boxes.clear();
        ASSERT_TRUE(start());
        EXPECT_EQ(boxes.size(), 1);
        const QString told = boxes.value(0).text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("تعذرت قراءة ملف الإعدادات، فنُقل إلى:"))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("ويعمل البرنامج الآن بما أمكنت قراءته منه، وبالإعدادات الافتراضية لما سواه.")))
            << told.toStdString();
        EXPECT_EQ(strip->height(), platform::px(500));
        EXPECT_EQ(strip->x(), platform::px(800));
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        QTest::mouseClick(strip->Image1, Qt::LeftButton);
        QTest::mouseClick(strip->cmdOption, Qt::LeftButton);
        QTest::mouseClick(strip->optRight, Qt::LeftButton);
        EXPECT_EQ(strip->x(), platform::px(screenTw - (3240 + 1200)));
        strip->Timer1_Timer();
        for (qsizetype i = 1; i < boxes.size(); ++i)
            ADD_FAILURE() << "told after the pick: " << boxes[i].text.toStdString();
        strip->close();
        strip.reset();
        (void)RegistryStore::takeSetAsideCopy();
        RegistryStore::instance().reload();

        boxes.clear();
        ASSERT_TRUE(start());
        EXPECT_TRUE(boxes.isEmpty()) << boxes.first().text.toStdString();
        EXPECT_EQ(read("Side"), QStringLiteral("R"));
        EXPECT_EQ(strip->x(), platform::px(screenTw - (3240 + 1200)));
        strip.reset();
    }
    QDir(RegistryStore::instance().folder()).removeRecursively();
    RegistryStore::instance().reload();
}

// The file is made and then the disk has no room for what the first start writes into it: the
// strip starts on its defaults all the same and says once, truly, why nothing is kept.
TEST_F(StripTest, AFirstStartOnADiskThatFillsAfterTheFileIsMadeRunsOnDefaultsAndSaysWhyOnce)
{
    const QString saved = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString config = folder.filePath(QStringLiteral("full"));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    platform::reg::RegistryStore::instance().reload();
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });

    bool started = false;
    {
        testsupport::FailingDisk disk(testsupport::FailingDisk::NoRoomInLog);
        started = start();
    }
    qputenv("XDG_CONFIG_HOME", saved.toUtf8());
    EXPECT_TRUE(started);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("تعذر حفظ الإعدادات في المجلد:"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(platform::writeFailureReason(ENOSPC))) << boxes[0].text.toStdString();
    EXPECT_EQ(read("Form"), QStringLiteral("250"));
    EXPECT_EQ(read("Side"), QStringLiteral("C"));
    EXPECT_FALSE(QFile::exists(config + QStringLiteral("/talvira/registry.db")));
    strip->Form_Unload();
    EXPECT_EQ(boxes.size(), 1) << "told once";
    platform::reg::RegistryStore::instance().reload();
}

// A later start on a disk that has just run out of room: the strip starts from what the file holds
// (its default height where none is stored, as after clearing all data), says once which folder
// cannot keep the settings and why, and keeps a side picked for the run; the next start with room
// reads the file as it was, and nothing half-made is left beside it.
TEST_F(StripTest, ALaterStartOnAFullDiskRunsOnWhatItReadsAndTheNextStartReadsTheFileAsItWas)
{
    using platform::reg::RegistryStore;
    using Disk = testsupport::FailingDisk;
    const QString saved = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString config = folder.filePath(QStringLiteral("later-full"));
    const QString settings = config + QStringLiteral("/talvira");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    const int screenTw = platform::twips(QGuiApplication::primaryScreen()->geometry().width());
    const QString unkept = QStringLiteral("تعذر حفظ الإعدادات في المجلد:");
    struct Case {
        const char* what;
        QStringList stored; // name, value, ...
        Disk::Failure failure;
        int leftTw;          // where the strip starts
        const char* sideRead; // the side the next start reads
    } cases[] = {
        // Clearing all data leaves only what the close writes back.
        { "no height stored, no room", { "Helal", "1", "MyCountry", "BAHRAIN-Manama" }, Disk::NoRoom, (screenTw - 3240) / 2, "" },
        { "no height stored, no inode", { "Helal", "1", "MyCountry", "BAHRAIN-Manama" }, Disk::NoInode, (screenTw - 3240) / 2, "" },
        { "a normal file, no room", { "Form", "250", "Side", "L", "DateShow", "HUP" }, Disk::NoRoom, 800, "L" },
        { "a normal file, an I/O error", { "Form", "250", "Side", "L", "DateShow", "HUP" }, Disk::IoError, 800, "L" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(config).removeRecursively();
        Disk disk;
        RegistryStore::instance().reload();
        for (qsizetype i = 0; i + 1 < c.stored.size(); i += 2)
            write(c.stored[i].toLatin1().constData(), c.stored[i + 1]);
        RegistryStore::instance().reload();
        const QByteArray before = testsupport::readBytes(settings + QStringLiteral("/registry.db"));
        ASSERT_FALSE(before.isEmpty());

        Disk::giveOut(c.failure);
        boxes.clear();
        ASSERT_TRUE(start());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.startsWith(unkept)) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(settings)) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(platform::writeFailureReason(c.failure == Disk::IoError ? EIO : ENOSPC)))
            << boxes[0].text.toStdString();
        EXPECT_EQ(strip->height(), platform::px(250));
        EXPECT_EQ(strip->x(), platform::px(c.leftTw));
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        // The strip paints: the date line's navy letters on its face, once the clock has written it.
        ASSERT_TRUE(testsupport::waitFor([&] { return !strip->lblDate->text().isEmpty(); })) << "the clock never wrote the date line";
        const QImage line = strip->lblDate->grab().toImage();
        bool ink = false;
        for (int y = 0; y < line.height() && !ink; ++y)
            for (int x = 0; x < line.width() && !ink; ++x)
                ink = line.pixelColor(x, y) == QColor(0, 0, 128);
        EXPECT_TRUE(ink) << strip->lblDate->text().toStdString();

        // A side picked with the strip's own controls moves it, and is kept for the run.
        QTest::mouseClick(strip->Image1, Qt::LeftButton);
        QTest::mouseClick(strip->cmdOption, Qt::LeftButton);
        QTest::mouseClick(strip->optRight, Qt::LeftButton);
        EXPECT_EQ(strip->x(), platform::px(screenTw - (3240 + 1200)));
        EXPECT_EQ(read("Side"), QStringLiteral("R"));
        strip->close();
        EXPECT_EQ(boxes.size(), 1) << "told once";
        strip.reset();

        Disk::recover();
        RegistryStore::instance().reload();
        EXPECT_EQ(testsupport::readBytes(settings + QStringLiteral("/registry.db")), before);
        QStringList left = QDir(settings).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("registry.db.lock"));
        EXPECT_EQ(left, QStringList{ QStringLiteral("registry.db") });
        // The next start with room reads the file as it was before the failed run.
        boxes.clear();
        ASSERT_TRUE(start());
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(read("Side"), QString::fromLatin1(*c.sideRead ? c.sideRead : "C"));
        strip.reset();
        RegistryStore::instance().reload();
    }
    qputenv("XDG_CONFIG_HOME", saved.toUtf8());
    RegistryStore::instance().reload();
}

TEST_F(StripTest, NothingTicksUnderTheFailureBoxOnAnOccasionDay)
{
    // The eve of Ashura read with the default offset of one day: a day with a reminder due.
    const QDate ashura = QCalendar(QCalendar::System::IslamicCivil).dateFromParts(1448, 1, 10);
    platform::Clock::setFixed(QDateTime(ashura.addDays(1), QTime(9, 0)));
    // A stored city reloads at step 4 and switches the clock on; the file is missing, so step 7 fails.
    write("MyCountry", QStringLiteral("USA-Miami"));
    QStringList shownUnderTheBox;
    bool timersOn = false;
    platform::setMsgBoxHandler([&](const platform::MsgBoxCall& c) {
        boxes.append(c);
        // The user reads the box for a while.
        testsupport::spin(1800);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                shownUnderTheBox << w->objectName() + u' ' + w->windowTitle();
        }
        timersOn = strip->Timer1->Enabled() || strip->Timer2->Enabled() || strip->Timer3->Enabled();
        return platform::vbOK;
    });
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, kFailure);
    EXPECT_TRUE(reminders.isEmpty()) << reminders.first().text.toStdString();
    EXPECT_EQ(shownUnderTheBox, QStringList());
    EXPECT_FALSE(timersOn);
    EXPECT_EQ(strip->Label3->Caption(), QString()) << "the clock ticked";
}

TEST_F(StripTest, LayoutsMoveTheLinesAndCarryTheirHeightToTheNextFold)
{
    struct Case {
        const char* stored;
        int date, dateE, waqt, waqt2;
        const char* form;   // "" = not rewritten
    } cases[] = {
        { "HUP", 0, 700, 250, 500, "250" },
        { "MUP", 700, 0, 250, 500, "250" },
        { "WUP", 500, 700, 0, 250, "500" },
        { "WPUP", 500, 700, 0, 250, "250" },
        // Selected as the window is created: its Click does not run and the designed tops stay.
        { "HWUP", 0, 720, 240, 480, "" },
        { "hup", 0, 720, 240, 480, "" },
    };
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
        write("DateShow", QString::fromLatin1(c.stored));
        write("Form", QStringLiteral("375"));
        ASSERT_TRUE(start());
        EXPECT_NEAR(topTw(strip->lblDate), c.date, 15);
        EXPECT_NEAR(topTw(strip->lblDateE), c.dateE, 15);
        EXPECT_NEAR(topTw(strip->lblWaqt), c.waqt, 15);
        EXPECT_NEAR(topTw(strip->lblWaqt2), c.waqt2, 15);
        const QString form = *c.form ? QString::fromLatin1(c.form) : QStringLiteral("375");
        EXPECT_EQ(read("Form"), form);
        EXPECT_EQ(read("DateShow"), QString::fromLatin1(c.stored));
        // The start-up height stays until the first fold, which takes the layout's.
        EXPECT_EQ(strip->height(), platform::px(375));
        strip->Image1_Click();
        strip->Image2_Click();
        EXPECT_EQ(strip->height(), platform::px(form.toInt()));
    }
}

TEST_F(StripTest, FoldsBetweenTheThreeHeights)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->show();
    QTest::mouseClick(strip->Image1, Qt::LeftButton);
    EXPECT_EQ(heightTw(), 2625);
    EXPECT_FALSE(strip->Image1->isVisible());
    EXPECT_TRUE(strip->Image2->isVisible());
    QTest::mouseClick(strip->cmdOption, Qt::LeftButton);
    EXPECT_EQ(heightTw(), 7470);
    EXPECT_TRUE(strip->FramOption->isVisible());
    // A launcher folds back to the collapsed height, with its window shown.
    QTest::mouseClick(strip->Command7, Qt::LeftButton);
    EXPECT_EQ(strip->height(), platform::px(250));
    EXPECT_TRUE(strip->Image1->isVisible());
    // A fold whose height box holds no number keeps the height but still switches the pictures.
    strip->Image1_Click();
    strip->Text3->setText(QStringLiteral("x"));
    strip->Image2_Click();
    EXPECT_EQ(heightTw(), 2625);
    EXPECT_TRUE(strip->Image1->isVisible());
}

TEST_F(StripTest, SidesPlaceTheStrip)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    const int screenTw = platform::twips(QGuiApplication::primaryScreen()->geometry().width());
    struct Case {
        const char* side;
        int left;
        const char* after;
    } cases[] = {
        { "C", (screenTw - 3240) / 2, "C" },
        { "L", 800, "L" },
        { "R", screenTw - (3240 + 1200), "R" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
        write("Side", QString::fromLatin1(c.side));
        ASSERT_TRUE(start());
        EXPECT_EQ(strip->x(), platform::px(c.left));
        EXPECT_EQ(read("Side"), QString::fromLatin1(c.after));
    }
    // An unknown side leaves the strip where it was first placed and is not rewritten.
    RegEdit::DeleteSetting(RegEdit::SettingsKey);
    write("Side", QStringLiteral("X"));
    ASSERT_TRUE(start());
    EXPECT_EQ(read("Side"), QStringLiteral("X"));
    EXPECT_TRUE(strip->optCenter->Value());
}

TEST_F(StripTest, DayOffsetBoxTakesOneDigitAndComplainsOfTheRest)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->cmdOption_Click();
    strip->show();
    strip->Text1->setFocus();
    QTest::keyClick(strip->Text1, Qt::Key_A);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral(" الرجاء كتابة رقم "));
    EXPECT_EQ(boxes[0].title, QStringLiteral("خطأ"));
    EXPECT_EQ(boxes[0].style, 10);
    EXPECT_EQ(strip->Text1->Text(), QStringLiteral("1"));
    QTest::keyClick(strip->Text1, Qt::Key_Return);
    EXPECT_EQ(boxes.size(), 2);
    strip->Text1->setText(QStringLiteral("3"));
    strip->Text1->end(false);
    QTest::keyClick(strip->Text1, Qt::Key_Backspace);
    EXPECT_EQ(strip->Text1->Text(), QStringLiteral("1"));
    EXPECT_EQ(boxes.size(), 2);
}

TEST_F(StripTest, ClockWritesBothDateLinesAndKeys)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    // 13 December 2026 is 3 Rajab 1448 in the tabular calendar; offset 1 gives the 2nd.
    strip->Timer1_Timer();
    EXPECT_EQ(strip->lblDateE2->Caption(), QStringLiteral("13/12"));
    EXPECT_EQ(strip->Label3->Caption(), QStringLiteral("02 07"));
    EXPECT_EQ(strip->Label2->Caption(), QStringLiteral("  الأحد  "));
    EXPECT_TRUE(strip->lblDate->Caption().startsWith(QStringLiteral("  الأحد  02 ")));
    EXPECT_TRUE(strip->lblDate->Caption().endsWith(QStringLiteral(" 1448")));
    EXPECT_EQ(strip->lblDateE->Caption().right(11), QStringLiteral(" 13 12 2026"));
    EXPECT_EQ(platform::DateFunctions::calendarMode(), platform::CalendarMode::Gregorian);
}

TEST_F(StripTest, OffsetsShiftTheHijriDateButNotTheWeekday)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    const QDate firstOfRajab = hijri.dateFromParts(1448, 7, 1);
    platform::Clock::setFixed(QDateTime(firstOfRajab, QTime(9, 0)));
    struct Case {
        const char* offset;
        const char* key;
    } cases[] = { { "0", "01 07" }, { "1", "29 06" }, { "2", "28 06" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        strip->Text1->setText(QString::fromLatin1(c.offset));
        strip->Timer1_Timer();
        EXPECT_EQ(strip->Label3->Caption(), QString::fromLatin1(c.key));
        EXPECT_EQ(strip->Label5->Caption() + u' ' + strip->Label4->Caption(), QString::fromLatin1(c.key));
        // Today's weekday, whatever the offset.
        EXPECT_EQ(strip->Label1->Caption(), QLocale(QLocale::Arabic).dayName(firstOfRajab.dayOfWeek(), QLocale::ShortFormat));
    }
}

TEST_F(StripTest, EnglishShortNamesAndUnknownNamesOfTheWeekday)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    platform::DateFunctions::setNamesLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(9, 0)));   // a Friday
    strip->Timer1_Timer();
    EXPECT_EQ(strip->Label2->Caption(), QStringLiteral("  الجمعة  "));
    // A name none of the tests knows leaves the padded name as it was.
    strip->Label2->setCaption(QString());
    platform::DateFunctions::setNamesLocale(QLocale(QLocale::German, QLocale::Germany));
    strip->Timer1_Timer();
    EXPECT_EQ(strip->Label2->Caption(), QString());
    EXPECT_TRUE(strip->lblDate->Caption().at(0).isDigit());
}

TEST_F(StripTest, MidnightChangesEachKeyOnce)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    strip->Timer1_Timer();
    QSignalSpy hijri(strip->Label3, &tk::Label::Change);
    QSignalSpy greg(strip->lblDateE2, &tk::Label::Change);
    strip->Timer1_Timer();
    EXPECT_EQ(hijri.count(), 0);
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0)));
    strip->Timer1_Timer();
    strip->Timer1_Timer();
    EXPECT_EQ(hijri.count(), 1);
    EXPECT_EQ(greg.count(), 1);
    EXPECT_EQ(strip->lblDateE2->Caption(), QStringLiteral("14/12"));
    EXPECT_TRUE(strip->Timer3->Enabled());
}

// Midnight passes while the tick is running (here while the Gregorian key's reaction runs): every
// label of the tick still tells of the one day it began with, and the next tick tells of the next.
TEST_F(StripTest, ATickAcrossMidnightShowsOneDay)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    struct Case {
        const char* what;
        QDate before;   // the day the tick begins on
        const char* offset;
    } cases[] = {
        { "into the first of Rajab", hijri.dateFromParts(1448, 7, 1).addDays(-1), "0" },
        { "into a new Gregorian year", QDate(2026, 12, 31), "1" },
        { "into a new Hijri year", hijri.dateFromParts(1449, 1, 1), "1" },
    };
    const auto key = [&](const QDate& d) {
        const QCalendar::YearMonthDay h = hijri.partsFromDate(d);
        return QStringLiteral("%1 %2").arg(h.day, 2, 10, QChar(u'0')).arg(h.month, 2, 10, QChar(u'0'));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int offset = QString::fromLatin1(c.offset).toInt();
        strip->Text1->setText(QString::fromLatin1(c.offset));
        platform::Clock::setFixed(QDateTime(c.before.addDays(-1), QTime(12, 0)));
        strip->Timer1_Timer();
        platform::Clock::setFixed(QDateTime(c.before, QTime(23, 59, 59, 999)));
        const QMetaObject::Connection midnight = QObject::connect(strip->lblDateE2, &tk::Label::Change, [&] {
            platform::Clock::setFixed(QDateTime(c.before.addDays(1), QTime(0, 0, 0, 1)));
        });
        QSignalSpy hijriKeys(strip->Label3, &tk::Label::Change);
        strip->Timer1_Timer();
        QObject::disconnect(midnight);
        const QString day = c.before.toString(QStringLiteral("dd/MM"));
        EXPECT_EQ(strip->lblDateE2->Caption(), day);
        EXPECT_TRUE(strip->lblDateE->Caption().endsWith(c.before.toString(QStringLiteral(" dd MM yyyy"))));
        EXPECT_EQ(strip->Label3->Caption(), key(c.before.addDays(-offset)));
        EXPECT_EQ(strip->Label7->Caption(), QString::number(hijri.partsFromDate(c.before.addDays(-offset)).year));
        EXPECT_EQ(strip->Label1->Caption(), QLocale(QLocale::Arabic).dayName(c.before.dayOfWeek(), QLocale::ShortFormat));
        EXPECT_EQ(hijriKeys.count(), 1);

        strip->Timer1_Timer();
        EXPECT_EQ(strip->lblDateE2->Caption(), c.before.addDays(1).toString(QStringLiteral("dd/MM")));
        EXPECT_EQ(strip->Label3->Caption(), key(c.before.addDays(1 - offset)));
        EXPECT_EQ(hijriKeys.count(), 2);
    }
}

TEST_F(StripTest, ClearingAllDataAsksFirst)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    answer = platform::vbNo;
    strip->Command5_Click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].style, 36);
    EXPECT_EQ(boxes[0].title, QStringLiteral("      برنامج تلفيرا      "));
    EXPECT_EQ(read("Form"), QStringLiteral("250"));

    const QString autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Talvira.desktop");
    EXPECT_TRUE(QFile::exists(autostart));
    answer = platform::vbYes;
    strip->Command5_Click();
    EXPECT_FALSE(QFile::exists(autostart));
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[2].title, QStringLiteral("تنويه"));
    EXPECT_EQ(boxes[2].style, 6);
    for (const char* name : { "Form", "Side", "DateShow" })
        EXPECT_EQ(read(name), QString()) << name;

    // Closing writes the offset and the city again.
    strip->Text1->setText(QStringLiteral("2"));
    strip->Image3_Click();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(read("Helal"), QStringLiteral("2"));
    EXPECT_EQ(read("MyCountry"), QStringLiteral("BAHRAIN-Manama"));
    EXPECT_EQ(read("Form"), QString());
}

TEST_F(StripTest, ClosingAnotherWindowLeavesTheProgramRunning)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->show();
    QWidget* other = new QWidget(nullptr, Qt::Window);
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    QTimer::singleShot(20, other, [other] { other->close(); });
    QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(ended, 0);
}

// A copy killed as it made the settings file left it without tables, and its header was damaged
// after: every start went on, not only the first, with no box but the notice of the set-aside.
TEST_F(StripTest, AFileWithoutTablesAndADamagedHeaderNeverStopsTheStart)
{
    using platform::reg::RegistryStore;
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    const QString settings = RegistryStore::instance().folder();
    const QString db = RegistryStore::instance().databasePath();
    struct Case {
        const char* what;
        int at;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "the header's count of free pages says three where there are none", 36, QByteArray("\0\0\0\3", 4) },
        // SQLite opens the file only to read, without a word, though the disk takes writes.
        { "the header's version to write is above 2", 18, QByteArray("\3", 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(settings).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(settings));
        {
            sqlite3* maker = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &maker), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(maker, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(maker);
        }
        QByteArray bytes = testsupport::readBytes(db);
        ASSERT_GT(bytes.size(), 40);
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        testsupport::writeBytes(db, bytes);
        RegistryStore::instance().reload();
        (void)RegistryStore::takeSetAsideCopy();

        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(n == 0 ? "the first start" : "the next start");
            boxes.clear();
            ASSERT_TRUE(start());
            for (const auto& box : boxes)
                EXPECT_NE(box.text, kFailure);
            ASSERT_EQ(boxes.size(), n == 0 ? 1 : 0);
            if (n == 0) {
                EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("تعذرت قراءة ملف الإعدادات، فنُقل إلى:"))) << boxes[0].text.toStdString();
                EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("ويعمل البرنامج الآن بالإعدادات الافتراضية."))) << boxes[0].text.toStdString();
            }
            EXPECT_TRUE(strip->Timer1->Enabled());
            EXPECT_EQ(read("Form"), QStringLiteral("250"));
            EXPECT_EQ(read("Side"), QStringLiteral("C"));
            strip.reset();
            RegistryStore::instance().reload();
        }
        EXPECT_EQ(QDir(settings).entryList({ QStringLiteral("registry.db.corrupt-*") }, QDir::Files).filter(QRegularExpression(QStringLiteral("-\\d{6}$"))).size(), 1);
    }
    QDir(settings).removeRecursively();
    RegistryStore::instance().reload();
}

// A settings file SQLite cannot open at all, where it cannot be set aside (a disk mounted read-only, a
// folder the user may not write): every start shows the strip on the defaults, with one box that names
// the folder and why, and never the box that ends the program.
TEST_F(StripTest, AnUnopenableFileWhereNothingCanBeWrittenStartsTheStripAndSaysWhy)
{
    using platform::reg::RegistryStore;
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    const QString saved = qEnvironmentVariable("XDG_CONFIG_HOME");
    testsupport::LeftOut leftOut;
    for (const bool mountedReadOnly : { true, false }) {
        const char* const what = mountedReadOnly ? "a disk mounted read-only" : "a folder of mode 555";
        SCOPED_TRACE(what);
        // Reached by the user nobody too, where the test runs as root: the program's folder as well.
        QTemporaryDir top(QDir::tempPath() + QStringLiteral("/talvira-strip-XXXXXX"));
        ASSERT_TRUE(top.isValid());
        const QString program = top.path() + QStringLiteral("/program");
        const QString settings = top.path() + QStringLiteral("/config/talvira");
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("txtCountry.txt")), program + QStringLiteral("/txtCountry.txt")));
        ASSERT_TRUE(QDir().mkpath(settings));
        testsupport::writeBytes(settings + QStringLiteral("/registry.db"), QByteArray(9000, 'x'));
        const auto body = [&] {
            const bool made = mountedReadOnly ? testsupport::makeReadOnly(settings)
                                              : ::chmod(QFile::encodeName(settings).constData(), 0555) == 0;
            if (!made)
                return testsupport::kNoPrivateMount;
            platform::setProgramFolder(program);
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(top.path() + QStringLiteral("/config")));
            const QString reason = platform::writeFailureReason(mountedReadOnly ? EROFS : EACCES);
            bool failed = false;
            for (const char* startName : { "the first start", "the next start" }) {
                RegistryStore::instance().reload();
                boxes.clear();
                const bool started = start();
                const QString told = boxes.value(0).text;
                const bool right = started && strip->Timer1->Enabled() && boxes.size() == 1
                    && told.startsWith(QStringLiteral("تعذر حفظ الإعدادات في المجلد:")) && told.contains(settings) && told.contains(reason);
                if (!right) {
                    std::fprintf(stderr, "%s: %s, %d boxes, the first: %s\n", startName, started ? "started" : "ended",
                        int(boxes.size()), qPrintable(told));
                    failed = true;
                }
                strip.reset();
            }
            return failed ? 1 : 0;
        };
        const int status = mountedReadOnly ? testsupport::runInPrivateMount(settings, body) : testsupport::runAsUserNotRoot(top.path(), body);
        ::chmod(QFile::encodeName(settings).constData(), 0755);
        if (leftOut.add(what, status))
            continue;
        EXPECT_EQ(status, 0);
    }
    qputenv("XDG_CONFIG_HOME", saved.toUtf8());
    RegistryStore::instance().reload();
    leftOut.report();
}

// The disk fills in the middle of a run: the side picked next is kept for the run, and the strip's
// clock tells the refusal at its next tick, once; the click itself shows nothing.
TEST_F(StripTest, ARefusalMetInTheMiddleOfARunIsToldAtTheNextTickOfTheClock)
{
    using platform::reg::RegistryStore;
    using Disk = testsupport::FailingDisk;
    const QString saved = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString config = folder.filePath(QStringLiteral("fills-mid-run"));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    const int screenTw = platform::twips(QGuiApplication::primaryScreen()->geometry().width());
    {
        Disk disk;
        RegistryStore::instance().reload();
        ASSERT_TRUE(start());
        ASSERT_TRUE(boxes.isEmpty());
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        Disk::giveOut(Disk::NoRoom);
        QTest::mouseClick(strip->Image1, Qt::LeftButton);
        QTest::mouseClick(strip->cmdOption, Qt::LeftButton);
        QTest::mouseClick(strip->optRight, Qt::LeftButton);
        EXPECT_TRUE(boxes.isEmpty()) << "the click itself told it";
        EXPECT_EQ(strip->x(), platform::px(screenTw - (3240 + 1200)));
        EXPECT_EQ(read("Side"), QStringLiteral("R"));
        ASSERT_TRUE(testsupport::waitFor([&] { return !boxes.isEmpty(); })) << "the clock never told it";
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("تعذر حفظ الإعدادات في المجلد:"))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(platform::writeFailureReason(ENOSPC))) << boxes[0].text.toStdString();
        strip->Timer1_Timer();
        EXPECT_EQ(boxes.size(), 1) << "told once";
        strip.reset();
        Disk::recover();
    }
    qputenv("XDG_CONFIG_HOME", saved.toUtf8());
    RegistryStore::instance().reload();
}
