// The reader driven as a user drives it: typing into the search box, clicking result rows,
// and what the window looks like while it does.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "ReaderFixture.h"
#include "TestSupport.h"
#include "platform/AppPaths.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "quran/frmQuran.h"

class ReaderByHand : public ReaderTest {
protected:
    // Searches "القرنين" as part of words, typed, and gives the path its three results save to.
    QString searchToSave()
    {
        typeWord(QStringLiteral("القرنين"));
        QTest::mouseClick(w->Option2, Qt::LeftButton);
        QTest::keyClick(w->txtSearch, Qt::Key_Return);
        EXPECT_EQ(w->List4->ListCount(), 3);
        return platform::pathOnDriveC(QStringLiteral("نتيجة البحث عن القرنين_جزء من غيرها.txt"));
    }
};

TEST_F(ReaderByHand, OpensCentredOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = w->frameGeometry().center();
    EXPECT_NEAR(centre.x(), screen.center().x(), 3);
    EXPECT_NEAR(centre.y(), screen.center().y(), 3);
}

TEST_F(ReaderByHand, TypedWordEnablesTheButtonAndEnterSearchesIt)
{
    struct Case {
        const char* word;
        bool wholeWord;
        bool buttonEnabled;
        const char* count;
    } cases[] = {
        { "نو", true, false, "0" },     // " نو " stands alone nowhere
        { "نو", false, false, "952" }, // a short word: Enter searches all the same
        { "نوح", true, true, "33" },
        { "نوح", false, true, "50" },
        { "   ", true, true, "0" },
        { "", false, false, "0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        w->Option1->setValue(true);
        typeWord(QStringLiteral("الله"));
        QTest::keyClick(w->txtSearch, Qt::Key_Return);
        ASSERT_EQ(w->Label4->Caption(), QStringLiteral("1579"));
        QTest::mouseClick(c.wholeWord ? w->Option1 : w->Option2, Qt::LeftButton);
        typeWord(QString::fromUtf8(c.word));
        EXPECT_EQ(w->txtSearch->Text(), QString::fromUtf8(c.word));
        EXPECT_EQ(w->cmdSearch->isEnabled(), c.buttonEnabled);
        QTest::keyClick(w->txtSearch, Qt::Key_Return);
        EXPECT_EQ(w->Label4->Caption(), QString::fromLatin1(c.count));
        EXPECT_EQ(w->List4->ListCount(), QString::fromLatin1(c.count).toInt());
        EXPECT_EQ(w->List2->ListCount(), w->List4->ListCount());
        // Enter stays in the box: the word is not changed by it.
        EXPECT_EQ(w->txtSearch->Text(), QString::fromUtf8(c.word));
    }
}

TEST_F(ReaderByHand, ClickedResultShowsItsOwnVerse)
{
    typeWord(QStringLiteral("تكذبان"));
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    ASSERT_EQ(w->List4->ListCount(), 31);
    // Rows 0, 1 and 30 are 55:13, 55:16 and 55:77: one plain text, three verses.
    struct Case {
        int row, verseIndex;
    } cases[] = { { 0, 4913 }, { 1, 4916 }, { 30, 4977 }, { 0, 4913 } };
    for (const Case& c : cases) {
        clickRow(w->List4, c.row);
        EXPECT_EQ(w->List3->ListIndex(), c.verseIndex) << c.row;
        EXPECT_EQ(w->Label2->Caption(), QString::number(c.verseIndex + 1));
        EXPECT_EQ(w->Text1->Text(), w->List4->List(c.row));
    }
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("السور"));
}

TEST_F(ReaderByHand, ResultCountSitsAtItsPlaceSizedToTheNumber)
{
    const char* words[] = { "الله", "نوح", "قثقثقث" };
    for (const char* word : words) {
        typeWord(QString::fromUtf8(word));
        QTest::keyClick(w->txtSearch, Qt::Key_Return);
        const QRect r = w->Label4->geometry();
        EXPECT_EQ(r.left(), platform::px(1065)) << word;
        EXPECT_EQ(r.top(), platform::px(240)) << word;
        EXPECT_EQ(r.width(), w->Label4->sizeHint().width()) << word;
        EXPECT_LT(r.right(), w->Label1_0->geometry().left()) << word;
    }
}

TEST_F(ReaderByHand, VerseNumberNeverRunsIntoItsCaption)
{
    for (int index : { 0, 288, 999, 6235 }) {
        w->List3->setListIndex(index);
        const int captionStart = w->Label3->geometry().left() + w->Label3->contentsMargins().left();
        EXPECT_LT(w->Label2->geometry().right() + 1, captionStart) << index;
        // And the caption itself is whole.
        EXPECT_GE(w->Label3->width(), w->Label3->sizeHint().width());
    }
}

TEST_F(ReaderByHand, FailedSaveShowsTheFailureAndOpensNothing)
{
    // A folder stands where the file would go: the file cannot be written.
    const QString path = searchToSave();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("حفظت النتيجة")));
    EXPECT_EQ(boxes[0].style, platform::vbOKOnly);
    EXPECT_EQ(boxes[0].title, platform::ProgramTitle);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(w->Text3->Text(), path);
    QDir(path).removeRecursively();

    // Once the way is clear the same click saves and opens the file.
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral(" حفظت النتيجة في   \r\n")));
    EXPECT_EQ(opened, QStringList { path });
    QFile::remove(path);
}

TEST_F(ReaderByHand, ASaveOnAFullDiskShowsTheFailureAndKeepsTheEarlierFile)
{
    const QString path = searchToSave();
    testsupport::writeBytes(path, "an earlier save\r\n");
    // In a copy of the program whose disk is full: the number of the first failed check is its status.
    const char* const checks[] = {"one box", "the box tells the failure", "nothing opened", "the earlier file kept"};
    const int status = testsupport::runInChild([&] {
        testsupport::limitFileSize(1);
        QTest::mouseClick(w->Command3, Qt::LeftButton);
        const bool results[] = {
            boxes.size() == 1,
            boxes.size() == 1 && !boxes[0].text.isEmpty() && !boxes[0].text.contains(QStringLiteral("حفظت"))
                && boxes[0].style == platform::vbOKOnly && boxes[0].title == platform::ProgramTitle,
            opened.isEmpty(),
            testsupport::readBytes(path) == "an earlier save\r\n",
        };
        for (size_t i = 0; i < std::size(results); ++i)
            if (!results[i])
                return int(i + 1);
        return 0;
    });
    EXPECT_EQ(status, 0) << (status > 0 && status <= int(std::size(checks)) ? checks[status - 1] : "the copy died");
    EXPECT_EQ(testsupport::readBytes(path), "an earlier save\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(testsupport::homeDir()).entryList({QStringLiteral("*القرنين*")}, QDir::Files | QDir::Hidden).size(), 1);
    QFile::remove(path);
}

TEST_F(ReaderByHand, SavedFileTakesTheBoxTextButTheLastSearch)
{
    // Search "القرنين" in part-of-a-word mode, then change things without searching again.
    struct Case {
        const char* what;
        const char* typedAfter;   // nullptr: the box keeps the searched word
        bool clickWholeWordAfter;
        const char* fileName;
    } cases[] = {
        { "as searched", nullptr, false, "نتيجة البحث عن القرنين_جزء من غيرها.txt" },
        { "the same again replaces it", nullptr, false, "نتيجة البحث عن القرنين_جزء من غيرها.txt" },
        { "a new word in the box", "ذو", false, "نتيجة البحث عن ذو_جزء من غيرها.txt" },
        { "the other mode chosen", nullptr, true, "نتيجة البحث عن القرنين_جزء من غيرها.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        opened.clear();
        QTest::mouseClick(w->Option2, Qt::LeftButton);
        typeWord(QStringLiteral("القرنين"));
        QTest::keyClick(w->txtSearch, Qt::Key_Return);
        ASSERT_EQ(w->List4->ListCount(), 3);
        if (c.typedAfter)
            typeWord(QString::fromUtf8(c.typedAfter));
        if (c.clickWholeWordAfter)
            QTest::mouseClick(w->Option1, Qt::LeftButton);
        QTest::mouseClick(w->Command3, Qt::LeftButton);
        const QString path = QDir(QDir::homePath()).filePath(QString::fromUtf8(c.fileName));
        ASSERT_EQ(opened, QStringList { path });
        // UTF-8, as the editor the file opens in reads it.
        const std::optional<QString> text = testsupport::utf8Text(testsupport::readBytes(path));
        ASSERT_TRUE(text) << "not UTF-8 without a byte-order mark";
        const QStringList lines = text->split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6);   // five lines, each ended
        EXPECT_EQ(lines[0], QStringLiteral(" عدد الآيات: 3  نوعية البحث: جزء من غيرها"));
        EXPECT_EQ(lines[1], QString());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[2 + i], QString::number(i + 1) + u'-' + w->List4->List(i));
        EXPECT_EQ(lines[5], QString());
    }
}
