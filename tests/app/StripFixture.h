/*
 * SetUp points the settings, program folder, clock, names locale, message boxes, the end-program
 * hook and reminder display at this fixture. A test then writes a prayer-time file with
 * writeCountryFile or writeRaw, calls start to create and load the strip, and checks the recorded
 * boxes, reminders, ended count and settings. TearDown undoes each of these so the next test
 * starts from empty settings.
 */
#pragma once
// A strip started against a temporary program folder, a fixed clock and answered message boxes.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "app/frmDate.h"
#include "platform/AppPaths.h"
#include "platform/DateFunctions.h"
#include "platform/MsgBox.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"
#include "services/MyMessage.h"
#include "services/RegEdit.h"
#include "app/RegistryRun.h"

class StripTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<frmDate> strip;
    QList<platform::MsgBoxCall> boxes;
    int answer = platform::vbOK;
    int ended = 0;
    QList<MyMessage::Shown> reminders;

    static QString setting(const char* name) { return RegEdit::SettingsKey + QLatin1String(name); }
    static QString read(const char* name) { return RegEdit::ReadSetting(setting(name)); }
    static void write(const char* name, const QString& v) { RegEdit::WriteSetting(setting(name), v); }

    void SetUp() override
    {
        RegEdit::KeepSettingsThroughSetAside();
        RegistryRun::MirrorRunEntryAsAutostart();
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
        platform::setProgramFolder(folder.path());
        platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        platform::DateFunctions::setNamesLocale(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
        // Each box is recorded and answered with `answer`, so a test sets that field before the
        // box appears to choose its button; vbOK unless changed.
        platform::setMsgBoxHandler([this](const platform::MsgBoxCall& c) { boxes.append(c); return answer; });
        // Each request to end the program only raises `ended`, which a test can then check.
        frmDate::setEndProgram([this] { ++ended; });
        // A reminder due on the fixed day must not open a modal box that no test closes.
        MyMessage::setShowHandler([this](const MyMessage::Shown& m) { reminders.append(m); });
    }

    void TearDown() override
    {
        // The strip goes first, while the handlers it may still reach point at this fixture's
        // fields.
        strip.reset();
        platform::setMsgBoxHandler({});
        MyMessage::setShowHandler({});
        platform::Clock::clearFixed();
        platform::setProgramFolder(QString());
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
    }

    // A prayer-time file of whole years for the cities, times made from the day so rows are told apart.
    void writeCountryFile(const QStringList& cities)
    {
        QString text;
        for (const QString& city : cities) {
            for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1)) {
                // Each row's first time holds month:day and its last field day/month, so a row for
                // city X on the fifth of March reads "X.03:05  06:25  11:41  05:12 05/03" and no
                // two days share a row.
                text += QStringLiteral("%1.%2:%3  06:25  11:41  05:12 %4/%5\r\n")
                            .arg(city)
                            .arg(d.month(), 2, 10, QChar(u'0'))
                            .arg(d.day(), 2, 10, QChar(u'0'))
                            .arg(d.day(), 2, 10, QChar(u'0'))
                            .arg(d.month(), 2, 10, QChar(u'0'));
            }
        }
        writeRaw(platform::encode1256(text));
    }
    void writeRaw(const QByteArray& bytes)
    {
        QFile f(folder.filePath(QStringLiteral("txtCountry.txt")));
        // ASSERT_TRUE in a void helper returns only from writeRaw; the test itself goes on unless
        // it checks for a fatal failure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    bool start()
    {
        strip = std::make_unique<frmDate>();
        // Returns what Form_Load reports, so a test can also check a load that fails.
        return strip->Form_Load();
    }
    int heightTw() const { return platform::twips(strip->height()); }
    int topTw(QWidget* w) const { return platform::twips(w->y()); }
};
