/*
 * Drives the reader window through the fixture and checks what it shows: the opening state, sura
 * jumps through Combo1, stepping with Command1 and Command2, copying with Command4, searches that
 * fill List4 and List2 and put their count in Label4, and saving results with Command3. The
 * fixture records message boxes and desktop opens in its boxes and opened lists instead of showing
 * them, and the save tests read those lists back. List3 indices run from 0 to 6235 over every
 * verse, and Label2 shows the index plus one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "ReaderFixture.h"
#include "TestSupport.h"
#include "platform/AppPaths.h"
#include "platform/Desktop.h"
#include "platform/MsgBox.h"
#include "quran/frmQuran.h"

using Reader = ReaderTest;

TEST_F(Reader, OpensOnTheFirstVerseWithTheWholeQuran)
{
    // Both verse lists hold all 6236 verses. Combo1 starts on its heading text, not on a sura,
    // while its 114 items keep their text as is, including the right-to-left mark in item 27 and
    // the spaced letters in item 91.
    EXPECT_EQ(w->List3->ListCount(), 6236);
    EXPECT_EQ(w->List1->ListCount(), 6236);
    EXPECT_EQ(w->List3->ListIndex(), 0);
    EXPECT_EQ(w->Label2->Caption(), QStringLiteral("1"));
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("السور"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" عدد آيات القرآن الكريم 6236 آية "));
    EXPECT_TRUE(w->Text1->Text().startsWith(QStringLiteral(" بِسْمِ ")));
    EXPECT_EQ(w->Combo1->count(), 114);
    EXPECT_EQ(w->Combo1->itemText(0), QStringLiteral("1  سورة الفاتحة"));
    EXPECT_EQ(w->Combo1->itemText(27), QStringLiteral("28  سورة \u200Fالقصص"));
    EXPECT_EQ(w->Combo1->itemText(91), QStringLiteral("92  سورة الـليـل"));
    EXPECT_EQ(w->Combo1->itemText(113), QStringLiteral("114  سورة الناس"));
}

TEST_F(Reader, SuraJumpsAndStepping)
{
    struct Case {
        int sura, index;
    } cases[] = { { 1, 0 }, { 2, 7 }, { 9, 1235 }, { 36, 3705 }, { 55, 4901 }, { 86, 5931 }, { 87, 5948 }, { 114, 6230 } };
    for (const Case& c : cases) {
        w->Combo1->setListIndex(c.sura - 1);
        EXPECT_EQ(w->List3->ListIndex(), c.index) << c.sura;
        EXPECT_EQ(w->Label2->Caption(), QString::number(c.index + 1));
        // A first verse's text ends with its verse number, 1.
        EXPECT_TRUE(w->Text1->Text().trimmed().endsWith(QStringLiteral(" 1"))) << c.sura;
    }
    // Stepping on from a sura's first verse passes into the next sura; the picked sura's text stays.
    w->Combo1->setListIndex(0);
    // Seven steps from index 0 land on index 7, the first verse of sura 2, yet Combo1 still names
    // sura 1.
    for (int i = 0; i < 7; ++i)
        w->Command1_Click();
    EXPECT_EQ(w->List3->ListIndex(), 7);
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("1  سورة الفاتحة"));
    // The fixed bounds.
    w->List3->setListIndex(6234);
    w->Command1_Click();
    EXPECT_EQ(w->Label2->Caption(), QStringLiteral("6236"));
    w->Command1_Click();
    EXPECT_EQ(w->List3->ListIndex(), 6235);
    w->List3->setListIndex(0);
    w->Command2_Click();
    EXPECT_EQ(w->List3->ListIndex(), 0);
}

TEST_F(Reader, TheLongVerseIsShownWhole)
{
    // Index 288 is verse 282 of sura 2, 1163 characters long. Text1 must equal the list entry
    // exactly, so nothing is cut off.
    w->List3->setListIndex(288);
    EXPECT_EQ(w->Text1->Text().size(), 1163);
    EXPECT_EQ(w->Text1->Text(), w->List3->List(288));
    EXPECT_TRUE(w->Text1->Text().endsWith(QStringLiteral(" - الآية - 282  ")));
}

TEST_F(Reader, CopyPutsTheShownVerseWithItsLabel)
{
    w->List3->setListIndex(6235);
    // The clipboard is set to something else first, so an equal text afterwards can only have come
    // from Command4.
    platform::clipboardSetText(QStringLiteral("old"));
    w->Command4_Click();
    EXPECT_EQ(platform::clipboardText(), w->List3->List(6235));
}

TEST_F(Reader, TypingIntoTheSuraListChangesNothing)
{
    // Shown, so the key clicks reach the combo. Letters typed there neither pick a sura nor move
    // the verse list.
    w->show();
    QTest::keyClicks(w->Combo1, QStringLiteral("abc"));
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("السور"));
    EXPECT_EQ(w->List3->ListIndex(), 0);
}

TEST_F(Reader, SearchCountsInBothModes)
{
    struct Case {
        const char* word;
        bool whole;
        int count;
    } cases[] = {
        { "نوح", true, 33 }, { "نوح", false, 50 }, { "الله", true, 1579 }, { "الله", false, 1745 },
        { "تكذبان", true, 31 }, { "تكذبان", false, 31 },
    };
    for (const Case& c : cases) {
        search(QString::fromUtf8(c.word), c.whole);
        EXPECT_EQ(w->Label4->Caption(), QString::number(c.count)) << c.word << c.whole;
        EXPECT_EQ(w->List2->ListCount(), w->List4->ListCount());
    }
}

TEST_F(Reader, EachResultShowsItsOwnVerse)
{
    search(QStringLiteral("تكذبان"), true);
    ASSERT_EQ(w->List4->ListCount(), 31);
    QSet<int> shown;
    // Setting each row shows that row's text and moves List3 to its verse. The set collects the
    // verse indices, so 31 entries means no two rows share a verse.
    for (int row = 0; row < 31; ++row) {
        w->List4->setListIndex(row);
        EXPECT_EQ(w->Text1->Text(), w->List4->List(row));
        shown.insert(w->List3->ListIndex());
    }
    // 31 different verses of sura 55, the first of them 55:13.
    EXPECT_EQ(shown.size(), 31);
    EXPECT_TRUE(shown.contains(4913));
}

TEST_F(Reader, SearchEdgeCases)
{
    struct Case {
        const char* text;
        bool whole;
        bool buttonEnabled;
    } cases[] = { { "", true, false }, { "", false, false }, { "   ", true, true }, { "ال", false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search(QStringLiteral("نوح"), true);
        (c.whole ? w->Option1 : w->Option2)->setValue(true);
        w->txtSearch->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(w->cmdSearch->isEnabled(), c.buttonEnabled);
        // The key code goes in by reference and must come back as 13, so the handler leaves Enter
        // in place.
        int enter = 13;
        w->txtSearch_KeyPress(enter);
        EXPECT_EQ(enter, 13);
        // Blank or space-only text clears the earlier نوح results: the count becomes 0 and List4
        // empties.
        if (QString::fromUtf8(c.text).trimmed().isEmpty()) {
            EXPECT_EQ(w->Label4->Caption(), QStringLiteral("0"));
            EXPECT_EQ(w->List4->ListCount(), 0);
        } else {
            EXPECT_GT(w->List4->ListCount(), 0);   // Enter searches a short word all the same
        }
    }
}

TEST_F(Reader, SavedResultsFileHasHeaderBlankAndNumberedRows)
{
    // "القرنين" stands in three verses (18:83, 18:86, 18:94): a file of five lines.
    search(QStringLiteral("القرنين"), false);
    const int n = w->List4->ListCount();
    ASSERT_EQ(n, 3);
    // Saving shows exactly one box and leaves the saved path in Text3.
    w->Command3_Click();
    ASSERT_EQ(boxes.size(), 1);
    const QString path = w->Text3->Text();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::homePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("نتيجة البحث عن القرنين_جزء من غيرها.txt"));
    // The path stands in a left-to-right isolate, so it keeps its order inside the Arabic text.
    EXPECT_EQ(boxes[0].text, QStringLiteral(" حفظت النتيجة في   \r\n\u2066") + path + QStringLiteral("\u2069"));
    ASSERT_EQ(opened, QStringList { path });
    const QByteArray bytes = testsupport::readBytes(path);
    // n + 2 CR LF pairs and the same count of LF bytes means every line ends in CR LF. With 3
    // results that is header, blank, three rows, and the blank after them.
    EXPECT_EQ(bytes.count("\r\n"), n + 2);
    EXPECT_EQ(bytes.count('\n'), n + 2);
    // UTF-8, as the editor the file opens in reads it.
    const std::optional<QString> text = testsupport::utf8Text(bytes);
    ASSERT_TRUE(text) << "not UTF-8 without a byte-order mark";
    // Splitting on CR LF gives n + 3 parts. The last is empty because the final line is ended too.
    // Each row is numbered from 1 with a dash.
    const QStringList lines = text->split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral(" عدد الآيات: ") + QString::number(n) + QStringLiteral("  نوعية البحث: جزء من غيرها"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("1-") + w->List4->List(0));
    EXPECT_EQ(lines[n + 1], QString::number(n) + u'-' + w->List4->List(n - 1));
    EXPECT_EQ(lines[n + 2], QString());
}

TEST_F(Reader, TypedWordCannotLeadTheSavedFileOutOfTheHomeFolder)
{
    search(QStringLiteral("نوح"), true);
    // The file name comes from the box text as it stands at save time, so a typed relative path
    // must still land in the home folder as a file that exists.
    w->txtSearch->setText(QStringLiteral("../../x/نوح"));
    w->Command3_Click();
    const QString path = w->Text3->Text();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::homePath());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(Reader, NothingToSaveShowsNothing)
{
    // With no search run there is nothing to save: no box appears and Text3 keeps its first text.
    w->Command3_Click();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(w->Text3->Text(), QStringLiteral("Text3"));
}
