/*
 * Tests the viewer frmShow and the Sahifa list window frmSahifa that its Command2 opens. The
 * Sahifa lists the pieces split at the SHF marker, shows their count as its caption and places
 * itself below the viewer. The viewer's cmdCopy copies the selection or else the whole text, and
 * its text box is read-only. Closing the viewer unloads both book windows, but closing the Sahifa
 * leaves the viewer open. The viewer lays out its text box and its column of buttons from its size
 * in twips.
 */
#include "BookWindowsFixture.h"

#include "platform/Desktop.h"
#include "platform/Twips.h"

#include <QPointer>
#include <QKeyEvent>
#include <QTextCursor>

TEST_F(BookWindows, SahifaListsEveryTitleAndCountsThemInItsCaption)
{
    // Split at SHF this gives six pieces: the leading TIP preface, three titled entries, the empty
    // piece of the doubled marker and the empty piece after the trailing one. Only the three
    // titled ones are listed.
    writeBook(S("[TIP]t\r\nx[SHF]دعاؤه في المهمات\r\nيا من تحل به عقد المكاره\r\n"
                "[SHF][SHF]دعاؤه في اللجأ إلى الله تعالى\r\nاللهم إن تشأ تعف عنا\r\n"
                "[SHF]دعاؤه بخواتم الخير\r\nيا من ذكره شرف للذاكرين\r\n[SHF]"));
    frmShow* viewer = frmShow::instance();
    viewer->showWindow();
    viewer->Text1->setText("shown before");

    viewer->Command2->click();
    frmSahifa* s = frmSahifa::loaded();
    ASSERT_NE(s, nullptr) << "the viewer's second button opens the Sahifa the first time";
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(items(s->List1), (QStringList{S("دعاؤه في المهمات"), S("دعاؤه في اللجأ إلى الله تعالى"),
                                            S("دعاؤه بخواتم الخير")}));
    // The caption counts listed titles, 3, while Label3 counts all 6 pieces.
    EXPECT_EQ(s->windowTitle(), "3");
    EXPECT_EQ(s->Label3->text(), "6 tips loaded");
    // No row is selected on opening, so the viewer keeps the text set before.
    EXPECT_EQ(s->List1->currentRow(), -1);
    EXPECT_EQ(viewerText(), "shown before") << "opening the Sahifa shows nothing yet";
    EXPECT_EQ(s->pos(), QPoint(0, viewer->frameGeometry().top() + platform::px(1500)));

    // Row 2 maps to piece 4, past the empty piece 2; the viewer holds LF where the file had CRLF.
    s->List1->setListIndex(2);
    EXPECT_EQ(viewerText(), S("يا من ذكره شرف للذاكرين\n"));
    EXPECT_EQ(viewer->windowTitle(), S("دعاؤه بخواتم الخير"));
    EXPECT_EQ(s->Label1->text(), S("دعاؤه بخواتم الخير"));
}

TEST_F(BookWindows, SahifaWithoutBookShowsZero)
{
    // With no book file the Sahifa still opens, with caption 0, an empty list and the not-found
    // status.
    frmShow::instance()->Command2->click();
    frmSahifa* s = frmSahifa::loaded();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), "0");
    EXPECT_EQ(s->List1->count(), 0);
    EXPECT_EQ(s->Label3->text(), "Tips file (" + bookPath() + ")not found");
}

TEST_F(BookWindows, CopyPutsTheSelectionOrElseTheWholeText)
{
    writeBook(S("[TIP]العنوان\r\nالسطر الأول\r\nالسطر الثاني\r\n"));
    frmMafatih::instance();
    frmShow* viewer = frmShow::instance();
    ASSERT_EQ(viewerText(), S("السطر الأول\nالسطر الثاني\n"));

    // No selection yet, so the whole text goes to the clipboard.
    viewer->cmdCopy->click();
    EXPECT_EQ(platform::clipboardText(), S("السطر الأول\nالسطر الثاني\n"));

    QTextCursor c = viewer->Text1->textCursor();
    c.setPosition(0);
    // Anchor at 0 and position at 5 select the first five characters.
    c.setPosition(5, QTextCursor::KeepAnchor);
    viewer->Text1->setTextCursor(c);
    viewer->cmdCopy->click();
    EXPECT_EQ(platform::clipboardText(), S("السطر"));

    // A selection across the line end keeps the line end.
    c.setPosition(6);
    // Positions 6 to 17 span the end of the first line, its newline and the start of the second;
    // the clipboard gets LF, as in the viewer text, not the file's CRLF.
    c.setPosition(17, QTextCursor::KeepAnchor);
    viewer->Text1->setTextCursor(c);
    viewer->cmdCopy->click();
    EXPECT_EQ(platform::clipboardText(), S("الأول\nالسطر"));
}

TEST_F(BookWindows, CopyBeforeAnyEntryEmptiesTheClipboard)
{
    // Copying with nothing shown puts an empty string on the clipboard, replacing what was there.
    platform::clipboardSetText("older text");
    frmShow* viewer = frmShow::instance();
    viewer->showWindow();
    viewer->cmdCopy->click();
    EXPECT_EQ(platform::clipboardText(), QString());
}

TEST_F(BookWindows, ViewerTextIsReadOnlyForTheUser)
{
    writeBook("[TIP]T\r\nbody\r\n");
    frmMafatih::instance();
    frmShow* viewer = frmShow::instance();
    EXPECT_TRUE(viewer->Text1->isReadOnly());
    viewer->Text1->setFocus();
    for (const char ch : {'t', 'y'}) {
        // Qt's letter keys are consecutive, so Key_T plus the offset from 't' gives Key_T and then
        // Key_Y.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_T + (ch - 't'), Qt::NoModifier, QString(QChar(ch)));
        QCoreApplication::sendEvent(viewer->Text1, &press);
    }
    EXPECT_EQ(viewerText(), "body\n");
}

TEST_F(BookWindows, ClosingTheViewerClosesBothBooks)
{
    useFixture("small_book.txt");
    frmMafatih::instance();
    frmShow::instance()->Command2->click();
    QPointer<frmMafatih> book = frmMafatih::loaded();
    QPointer<frmSahifa> sahifa = frmSahifa::loaded();
    QPointer<frmShow> viewer = frmShow::loaded();
    ASSERT_TRUE(book && sahifa && viewer);

    // Closing the viewer unloads both lists at once, so loaded() is null even before the deferred
    // deletes run; flushing them then destroys all three widgets, which the QPointers observe.
    viewer->close();
    EXPECT_EQ(frmMafatih::loaded(), nullptr);
    EXPECT_EQ(frmSahifa::loaded(), nullptr);
    EXPECT_EQ(frmShow::loaded(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(book.isNull());
    EXPECT_TRUE(sahifa.isNull());
    EXPECT_TRUE(viewer.isNull());

    // The next opening starts with a fresh viewer.
    frmMafatih* again = frmMafatih::instance();
    EXPECT_NE(frmShow::loaded(), nullptr);
    EXPECT_TRUE(again->isVisible());
}

TEST_F(BookWindows, ClosingTheViewerWithOnlyOneBookLoaded)
{
    writeBook("[TIP]T\r\nbody\r\n");
    frmMafatih::instance();
    ASSERT_EQ(frmSahifa::loaded(), nullptr);
    // Only the list window is loaded here, so the viewer's close has just that one window to
    // unload.
    frmShow::loaded()->close();
    EXPECT_EQ(frmMafatih::loaded(), nullptr);
    EXPECT_EQ(frmSahifa::loaded(), nullptr) << "unloading a book that is not loaded loads nothing";
}

TEST_F(BookWindows, ClosingTheSahifaLeavesTheViewerAndCommand2ReopensIt)
{
    writeBook("[SHF]One\r\n1\r\n");
    frmShow* viewer = frmShow::instance();
    viewer->showWindow();
    viewer->Command2->click();
    // Closing the Sahifa alone keeps the same viewer; the next Command2 loads a new Sahifa that
    // reads the rewritten file, hence caption 2.
    frmSahifa::loaded()->close();
    EXPECT_EQ(frmSahifa::loaded(), nullptr);
    EXPECT_EQ(frmShow::loaded(), viewer);

    writeBook("[SHF]One\r\n1\r\n[SHF]Two\r\n2\r\n");
    viewer->Command2->click();
    ASSERT_NE(frmSahifa::loaded(), nullptr);
    EXPECT_EQ(frmSahifa::loaded()->windowTitle(), "2");
}

TEST_F(BookWindows, ViewerLaysOutItsTextAndButtonsAtItsSize)
{
    frmShow* viewer = frmShow::instance();
    viewer->showNormal();
    const QWidget* buttons[] = {viewer->Command1, viewer->Command2, viewer->cmdCopy};
    // Designed top of each button in twips; as designed, each button is 1935 twips high and 400
    // wide.
    const int designTops[] = {120, 2160, 4200};
    struct Case {
        QSize size;
        bool asDesigned; // tall enough for the column of buttons as designed
    };
    // The column runs from 120 to 6135 twips and keeps 120 below it: 417 pixels.
    for (Case c : {Case{QSize(900, 640), true}, Case{QSize(600, 417), true}, Case{QSize(600, 416), false},
                   Case{QSize(500, 280), false}, Case{QSize(400, 150), false}}) {
        SCOPED_TRACE(testing::PrintToString(c.size));
        viewer->resize(c.size);
        const int w = platform::twips(viewer->width());
        const int h = platform::twips(viewer->height());
        // The text box starts at 40,40 twips and is 500 twips narrower and 140 shorter than the
        // window.
        EXPECT_EQ(viewer->Text1->geometry(), platform::rectTw(40, 40, w - 500, h - 140));
        for (int i = 0; i < 3; ++i) {
            const QRect b = buttons[i]->geometry();
            // right()+1 is the first column past the button, so the button's last column is the
            // window's last.
            EXPECT_EQ(b.right() + 1, viewer->width()) << "buttons stand at the right edge";
            EXPECT_EQ(b.width(), platform::px(400));
            if (c.asDesigned) {
                EXPECT_EQ(b.top(), platform::px(designTops[i]));
                EXPECT_EQ(b.height(), platform::px(1935));
                continue;
            }
            // Drawn together in a viewer too short for them: each whole inside it, under the one before.
            EXPECT_TRUE(viewer->rect().contains(b)) << "button " << i << " at " << testing::PrintToString(b);
            // Squeezed buttons still keep at least a quarter of the window height each, stacked
            // without overlap.
            EXPECT_GE(b.height(), viewer->height() / 4) << "button " << i;
            if (i > 0) {
                EXPECT_GT(b.top(), buttons[i - 1]->geometry().bottom()) << "button " << i;
            }
        }
    }
    // Too small for the text box: the last layout stays.
    const QRect before = viewer->Text1->geometry();
    viewer->resize(20, 5);
    EXPECT_EQ(viewer->Text1->geometry(), before);
}
