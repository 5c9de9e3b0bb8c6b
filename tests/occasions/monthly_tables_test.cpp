// The monthly tables window driven through its choosers and its save button, against a strip whose
// city lines the test puts in place.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "app/frmDate.h"
#include "occasions/MonthlyTables.h"
#include "occasions/OccasionTables.h"
#include "occasions/frmAwqat.h"
#include "platform/AppPaths.h"
#include "platform/Desktop.h"
#include "platform/MsgBox.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"
#include "services/MyMessage.h"

namespace {

// The window's title before any pick, the column heading above every time table, and the city
// whose lines SetUp loads.
const QString kCaption = QStringLiteral("الأوقات للأشهر الميلادية والمناسبات للأشهر العربية");
const QString kHeading = QStringLiteral("الفجر  الشروق  الظهر  المغرب التاريخ");
const QString kManama = QStringLiteral("BAHRAIN-Manama");

// A line of the time file for the city and the day of a leap year at position pos.
QString cityLine(const QString& city, int pos)
{
    const QDate d = QDate(2028, 1, 1).addDays(pos);
    return QStringLiteral("%1.04:%2  06:25  11:41  05:12 %3/%4")
        .arg(city)
        .arg(pos % 60, 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'));
}

// Lines for positions 0 to count - 1, in order.
QStringList cityLines(const QString& city, int count)
{
    QStringList lines;
    for (int pos = 0; pos < count; ++pos)
        lines << cityLine(city, pos);
    return lines;
}

QString lf(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Each test gets a fresh temporary program folder and a live strip holding a full year for Manama.
// Its handlers swallow message boxes and record, instead of opening, the paths the window hands to
// the desktop.
class MonthlyTables : public ::testing::Test {
protected:
    QTemporaryDir programFolder;
    std::unique_ptr<frmDate> strip;
    QStringList opened;

    void SetUp() override
    {
        // Set before the strip and the window are created, so both work in the temporary folder.
        platform::setProgramFolder(programFolder.path());
        MyMessage::setShowHandler([](const MyMessage::Shown&) {});
        platform::setMsgBoxHandler([](const platform::MsgBoxCall&) { return int(platform::vbOK); });
        // Returning true reports the open as done, and opened lets tests check which saved files
        // would have been shown.
        platform::setOpenHandler([this](const QString& path) {
            opened << path;
            return true;
        });
        strip = std::make_unique<frmDate>();
        setCityLines(cityLines(kManama, 366));
    }

    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this line holds whether or not the test left a
        // window open; the window goes before the strip it reads from.
        delete frmAwqat::instance();
        strip.reset();
        platform::setOpenHandler({});
        platform::setMsgBoxHandler({});
        MyMessage::setShowHandler({});
        platform::setProgramFolder(QString());
    }

    // Replaces the strip's List1 directly, with no time file involved.
    void setCityLines(const QStringList& lines)
    {
        strip->List1->Clear();
        strip->List1->AddItems(lines);
    }

    // A city chosen on the strip: its lines come from the time file.
    void chooseCity(const QString& city, const QStringList& lines)
    {
        // Writes the lines through platform::encode1256 with CR LF endings, then sets the city
        // text, which must make the strip load List1 from that file, as the assertion checks.
        // Timer1 and Timer3 are switched off after the load.
        testsupport::writeBytes(QDir(programFolder.path()).filePath(QStringLiteral("txtCountry.txt")),
                                platform::encode1256(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        strip->txtCountry->setText(city);
        strip->Timer1->setEnabled(false);
        strip->Timer3->setEnabled(false);
        ASSERT_EQ(strip->List1->ListCount(), lines.size());
    }

    frmAwqat* open()
    {
        frmAwqat::showWindow();
        return frmAwqat::instance();
    }

    // The user picks an item from the drop-down list.
    static void pick(tk::ComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Splits on LF, so each empty row comes back as an empty string.
    static QStringList shownLines(frmAwqat* w) { return w->Text1->Text().split(u'\n'); }
};

} // namespace

TEST_F(MonthlyTables, OpensOnTheHeaderEntries)
{
    frmAwqat* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), kCaption);
    EXPECT_EQ(w->Combo1->ListIndex(), 0);
    EXPECT_EQ(w->Combo2->ListIndex(), 0);
    EXPECT_TRUE(w->Text1->Text().isEmpty());
    QStringList gregorian, hijri;
    for (int i = 0; i < w->Combo1->ListCount(); ++i)
        gregorian << w->Combo1->List(i);
    for (int i = 0; i < w->Combo2->ListCount(); ++i)
        hijri << w->Combo2->List(i);
    EXPECT_EQ(gregorian.join(u'|'), QStringLiteral("نتيجة الصلاة لشهر|يناير|فبراير|مارس|أبريل|مايو|يونيو|يوليو|"
                                                   "أغسطس|سبتمبر|أكتوبر|نوفمبر|ديسمبر|جميع الشهور"));
    EXPECT_EQ(hijri.join(u'|'), QStringLiteral("المناسبات لشهر|محرم|صفر|ربيع الأول|ربيع الثاني|جمادى الأولى|"
                                               "جمادى الثانية| رجب|شعبان|رمضان|شوال|ذوالقعدة|ذو الحجة|جميع الشهور"));
    // Showing it again brings the same window forward.
    frmAwqat::showWindow();
    EXPECT_EQ(frmAwqat::instance(), w);
}

TEST_F(MonthlyTables, ChoosersStandOnTheSystemWindowColour)
{
    frmAwqat* w = open();
    pick(w->Combo1, 2);
    const QImage picture = w->grab().toImage();
    // Between the Hijri chooser and the save button, and between the button and the Gregorian chooser.
    const QColor window = QApplication::palette().color(QPalette::Base);
    for (const QPoint at : { QPoint(platform::px(3700), platform::px(240)), QPoint(platform::px(7100), platform::px(40)) })
        EXPECT_EQ(picture.pixelColor(at), window) << at.x() << "," << at.y();
    // The chooser label's text colour follows the palette's Text role.
    EXPECT_EQ(w->Picture1->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::Text));
    // The table below keeps white text on the desktop colour.
    EXPECT_EQ(picture.pixelColor(platform::px(5000), platform::px(5300)), QColor(58, 110, 165));
}

TEST_F(MonthlyTables, EachMonthTakesItsPositions)
{
    frmAwqat* w = open();
    const struct {
        int index;
        int first;
        int rows;
    } cases[] = { { 1, 0, 31 }, { 2, 31, 29 }, { 3, 60, 31 }, { 6, 152, 30 }, { 12, 335, 31 }, { 13, 0, 366 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        pick(w->Combo1, c.index);
        const QString title = c.index == 13
            ? QStringLiteral("أوقات الصلاة لجميع الشهور لمدينة ") + kManama
            : QStringLiteral("أوقات الصلاة لشهر ") + w->Combo1->List(c.index) + QStringLiteral(" لمدينة ") + kManama;
        const QStringList lines = shownLines(w);
        ASSERT_EQ(lines.size(), 2 + c.rows);
        EXPECT_EQ(lines[0], title);
        EXPECT_EQ(lines[1], kHeading);
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(lines[2 + i], cityLine(kManama, c.first + i).mid(kManama.size() + 1)) << i;
        EXPECT_EQ(w->windowTitle(), title);
        // The title also goes to Text2, which later names the saved file.
        EXPECT_EQ(w->Text2->Text(), title);
    }
    // February's first row is 1 February, its last 29 February.
    pick(w->Combo1, 2);
    EXPECT_TRUE(shownLines(w)[2].endsWith(QStringLiteral("01/02")));
    EXPECT_TRUE(shownLines(w).last().endsWith(QStringLiteral("29/02")));
}

TEST_F(MonthlyTables, ShortCityGivesEmptyRowsWhereItsLinesEnd)
{
    // Only positions 0 to 39 exist. February's rows for positions 31 to 39 are filled and the rest
    // are empty, and March, from position 60 on, is entirely empty.
    setCityLines(cityLines(kManama, 40));
    frmAwqat* w = open();
    pick(w->Combo1, 2);   // positions 31 to 59
    QStringList lines = shownLines(w);
    ASSERT_EQ(lines.size(), 2 + 29);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(lines[2 + i].isEmpty(), 31 + i >= 40) << i;
    pick(w->Combo1, 3);
    lines = shownLines(w);
    ASSERT_EQ(lines.size(), 2 + 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_TRUE(lines[2 + i].isEmpty());

    // No lines at all: title, heading and as many empty rows as the month has.
    setCityLines({});
    pick(w->Combo1, 2);
    // Title, LF, heading, then 29 LFs: each empty row still ends the line before it.
    EXPECT_EQ(w->Text1->Text(), QStringLiteral("أوقات الصلاة لشهر فبراير لمدينة ") + kManama + u'\n' + kHeading
                                    + QString(29, u'\n'));
}

TEST_F(MonthlyTables, RowsLoseTheCityNameAndKeepAtMost200Characters)
{
    const QString city = QStringLiteral("OMAN-Salala");
    QStringList lines = cityLines(city, 366);
    // The first line carries the 32 characters of its times after the city and the dot, then 300
    // x's, and the shown row is cut to 200 characters.
    lines[0] = city + u'.' + QStringLiteral("04:01  05:20  11:30  05:40 01/01") + QString(300, u'x');
    chooseCity(city, lines);
    frmAwqat* w = open();
    pick(w->Combo1, 1);
    const QString first = shownLines(w)[2];
    EXPECT_EQ(first.size(), 200);
    EXPECT_TRUE(first.startsWith(QStringLiteral("04:01  05:20  11:30  05:40 01/01")));
    EXPECT_EQ(shownLines(w)[0], QStringLiteral("أوقات الصلاة لشهر يناير لمدينة ") + city);
}

TEST_F(MonthlyTables, TablesAreTakenAtThePick)
{
    frmAwqat* w = open();
    pick(w->Combo1, 1);
    const QString before = w->Text1->Text();
    // Changing the lines alone leaves the shown table as it is; only the next pick reads them.
    setCityLines(cityLines(QStringLiteral("BAHRAIN-Manama"), 10));
    EXPECT_EQ(w->Text1->Text(), before);
    pick(w->Combo1, 1);
    EXPECT_NE(w->Text1->Text(), before);
}

TEST_F(MonthlyTables, MonthOccasionsAndAllMonths)
{
    frmAwqat* w = open();
    pick(w->Combo2, 7);
    EXPECT_EQ(w->Text1->Text(), lf(occasions::OccasionTables::instance().monthOccasionText(7)));
    // The double space matches Combo2's entry for month 7, which itself begins with a space.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("مناسبات شهر  رجب"));

    pick(w->Combo2, 13);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("مناسبات جميع الشهور"));
    QString expected;
    // Each month's heading from allMonthsHeading, then its occasions with LF endings, with the
    // months joined by a single LF.
    for (int m = 1; m <= 12; ++m) {
        if (m > 1)
            expected += u'\n';
        expected += occasions::allMonthsHeading(m) + u'\n' + lf(occasions::OccasionTables::instance().monthOccasionText(m));
    }
    EXPECT_EQ(w->Text1->Text(), expected);
    EXPECT_TRUE(w->Text1->Text().startsWith(QStringLiteral("مناسبات شهر محرم\n")));
    EXPECT_TRUE(w->Text1->Text().contains(QStringLiteral("\nمناسبات شهر ذوالقعدة\n")));
}

TEST_F(MonthlyTables, EachChooserPutsTheOtherBackOnItsHeader)
{
    frmAwqat* w = open();
    pick(w->Combo1, 2);
    pick(w->Combo2, 9);
    EXPECT_EQ(w->Combo1->ListIndex(), 0);
    EXPECT_EQ(w->Text1->Text(), lf(occasions::OccasionTables::instance().monthOccasionText(9)));
    pick(w->Combo1, 3);
    EXPECT_EQ(w->Combo2->ListIndex(), 0);
    EXPECT_TRUE(w->Text1->Text().startsWith(QStringLiteral("أوقات الصلاة لشهر مارس")));

    // A header entry empties the table but keeps the title; saving then does nothing.
    pick(w->Combo1, 0);
    EXPECT_TRUE(w->Text1->Text().isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("أوقات الصلاة لشهر مارس لمدينة ") + kManama);
    w->Command4->click();
    EXPECT_TRUE(opened.isEmpty());
    // The file the save would write, Text2 plus ".txt" under pathOnDriveC, must not exist.
    EXPECT_FALSE(QFile::exists(platform::pathOnDriveC(w->Text2->Text() + QStringLiteral(".txt"))));
}

// The saved file opens in the desktop's editor, which reads UTF-8.
TEST_F(MonthlyTables, SavedFileIsUtf8WithCrLf)
{
    frmAwqat* w = open();
    pick(w->Combo2, 7);
    w->Command4->click();
    // The Hijri table is saved in the home folder under the window title.
    const QString rajabPath = QDir(testsupport::homeDir()).filePath(QStringLiteral("مناسبات شهر  رجب.txt"));
    ASSERT_EQ(opened, QStringList { rajabPath });
    const QByteArray rajab = testsupport::readBytes(rajabPath);
    const std::optional<QString> rajabText = testsupport::utf8Text(rajab);
    ASSERT_TRUE(rajabText) << "not UTF-8 without a byte-order mark";
    // The file holds the month text plus one more CR LF. Because the month text ends with CR LF,
    // as endsWith("\r\n\r\n") shows, the file ends with a blank line and still has no pair of bare
    // LFs.
    EXPECT_EQ(*rajabText, occasions::OccasionTables::instance().monthOccasionText(7) + QStringLiteral("\r\n"));
    EXPECT_TRUE(rajab.endsWith("\r\n\r\n"));
    EXPECT_FALSE(rajab.contains("\n\n"));

    pick(w->Combo1, 2);
    w->Command4->click();
    const QString febPath = QDir(testsupport::homeDir()).filePath(QStringLiteral("أوقات الصلاة لشهر فبراير لمدينة BAHRAIN-Manama.txt"));
    QStringList rows;
    for (int pos = 31; pos < 60; ++pos)
        rows << cityLine(kManama, pos).mid(kManama.size() + 1);
    // The Gregorian file is the title, the heading and February's 29 rows, each ending in CR LF,
    // written as UTF-8.
    const QByteArray expected = QString(QStringLiteral("أوقات الصلاة لشهر فبراير لمدينة BAHRAIN-Manama\r\n") + kHeading
                                        + QStringLiteral("\r\n") + rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                                    .toUtf8();
    EXPECT_EQ(testsupport::readBytes(febPath), expected);

    // Saving again replaces the file: the city's dawn an hour earlier (as a new time file brings), the
    // month shown again and saved under the same name.
    QStringList earlier = cityLines(kManama, 366);
    for (QString& line : earlier)
        line.replace(kManama + QStringLiteral(".04:"), kManama + QStringLiteral(".03:"));
    setCityLines(earlier);
    pick(w->Combo1, 2);
    ASSERT_EQ(w->Text2->Text() + QStringLiteral(".txt"), QFileInfo(febPath).fileName());
    w->Command4->click();
    // Every row begins after a CR LF, so replacing "\r\n04:" touches only the dawn hour at the
    // start of each row, and ASSERT_NE proves that something changed.
    QByteArray replaced = expected;
    replaced.replace("\r\n04:", "\r\n03:");
    ASSERT_NE(replaced, expected);
    EXPECT_EQ(testsupport::readBytes(febPath), replaced);
    // Three opens in all: Rajab, February, and February again.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(MonthlyTables, AFailedSaveIsShownAndOpensNothing)
{
    QList<platform::MsgBoxCall> boxes;
    platform::setMsgBoxHandler([&](const platform::MsgBoxCall& c) {
        boxes << c;
        return int(platform::vbOK);
    });
    frmAwqat* w = open();
    pick(w->Combo2, 1);
    const QString path = platform::pathOnDriveC(w->Text2->Text() + QStringLiteral(".txt"));

    // A folder where the file should go.
    ASSERT_TRUE(QDir().mkpath(path));
    w->Command4->click();
    ASSERT_EQ(boxes.size(), 1);
    // The box names the file and tells why in Arabic.
    EXPECT_TRUE(boxes[0].text.contains(platform::isolatedPath(path))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("يوجد مجلد بهذا الاسم"))) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].style, platform::vbOKOnly);
    EXPECT_EQ(boxes[0].title, platform::ProgramTitle);
    EXPECT_TRUE(opened.isEmpty());
    QDir(path).removeRecursively();

    // A full disk, in a copy of the program: the earlier file of that name stays as it was.
    testsupport::writeBytes(path, "an earlier table\r\n");
    // runInChild runs the lambda in a separate copy of the process, so limitFileSize(1) and the
    // boxes recorded there stay in the child. The return code tells which check failed.
    const int status = testsupport::runInChild([&] {
        testsupport::limitFileSize(1);
        w->Command4->click();
        if (boxes.size() != 2 || boxes[1].text.isEmpty())
            return 1;
        if (!opened.isEmpty())
            return 2;
        return testsupport::readBytes(path) == "an earlier table\r\n" ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "1: no box, 2: a file opened, 3: the earlier file changed";
    EXPECT_EQ(testsupport::readBytes(path), "an earlier table\r\n");
    // Hidden files are counted too, so anything the failed write left beside the table would fail
    // this.
    EXPECT_EQ(QDir(testsupport::homeDir()).entryList({QStringLiteral("*") + w->Text2->Text() + QStringLiteral("*")},
                  QDir::Files | QDir::Hidden).size(), 1);

    // With room on the disk the same click replaces it and opens it.
    w->Command4->click();
    // Still one box, because the child's boxes were recorded only in its own memory.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_NE(testsupport::readBytes(path), "an earlier table\r\n");
    QFile::remove(path);
}

TEST_F(MonthlyTables, TitleCannotLeadOutOfTheSaveFolder)
{
    // A stored city is used as it reads, so its name may hold path characters.
    const QString city = QStringLiteral("../../etc/X");
    chooseCity(city, cityLines(city, 366));
    frmAwqat* w = open();
    pick(w->Combo1, 1);
    w->Command4->click();
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo saved(opened[0]);
    EXPECT_EQ(saved.absolutePath(), QDir(testsupport::homeDir()).absolutePath());
    EXPECT_TRUE(saved.exists());
    // Each slash becomes an underscore in the saved name, so "../../etc/X" gives ".._.._etc_X" and
    // the file stays in the home folder.
    EXPECT_EQ(saved.fileName(), QStringLiteral("أوقات الصلاة لشهر يناير لمدينة .._.._etc_X.txt"));
}

TEST_F(MonthlyTables, ClosingUnloadsAndTheNextShowingLoadsAfresh)
{
    frmAwqat* w = open();
    pick(w->Combo2, 3);
    w->close();
    // Closing unloads the window, so instance() turns null. The next open builds a new window with
    // nothing carried over.
    EXPECT_TRUE(testsupport::waitFor([] { return frmAwqat::instance() == nullptr; }));
    w = open();
    EXPECT_EQ(w->Combo2->ListIndex(), 0);
    EXPECT_TRUE(w->Text1->Text().isEmpty());
    EXPECT_EQ(w->windowTitle(), kCaption);
}

// No fixture and no strip here, yet the window must open. February then has no lines, so the text
// is the title, the heading and 29 empty rows: 30 LFs.
TEST(MonthlyTablesAlone, OpensWithoutTheStrip)
{
    ASSERT_EQ(frmDate::instance(), nullptr);
    frmAwqat::showWindow();
    frmAwqat* w = frmAwqat::instance();
    ASSERT_NE(w, nullptr);
    w->Combo2->setCurrentIndex(1);
    emit w->Combo2->activated(1);
    EXPECT_EQ(w->Text1->Text(), lf(occasions::OccasionTables::instance().monthOccasionText(1)));
    w->Combo1->setCurrentIndex(2);
    emit w->Combo1->activated(2);
    EXPECT_EQ(w->Text1->Text().count(u'\n'), 1 + 29);
    // With no TearDown to delete it, the test deletes the window itself.
    delete w;
}
