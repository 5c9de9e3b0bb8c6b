/*
 * Checks when the tk controls fire their Change and Click signals, and how they handle text,
 * selection and timing. Each test builds its own control and counts emissions with QSignalSpy or a
 * connected lambda. Tests that send keys or mouse clicks show the widget first, and those that
 * depend on focus wait for their window to become active, because key events go only to a focused
 * widget in an active window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "TestSupport.h"
#include "toolkit/Controls.h"

TEST(TextBox, ProgramTextIsCutToMaximumLength)
{
    tk::TextBox box;
    // The limit keeps 27 of the 32 characters. "04:14" ends at 5, and each two-blank gap with its
    // time adds 7, so "05:27" ends at 26 and the single blank after it is the 27th, which is why
    // the expected text keeps a trailing blank.
    box.setMaxLength(27);
    box.setText(QStringLiteral("04:14  05:36  11:27  05:27 01/01"));
    EXPECT_EQ(box.Text(), QStringLiteral("04:14  05:36  11:27  05:27 "));
}

TEST(TextBox, ChangeRunsOnlyWhenTheTextDiffers)
{
    tk::TextBox box;
    QSignalSpy spy(&box, &tk::TextBox::Change);
    box.setText(QStringLiteral("a"));
    box.setText(QStringLiteral("a"));
    box.setText(QStringLiteral("b"));
    // There are two emissions: the first "a" and the change to "b". The repeated "a" emits
    // nothing.
    EXPECT_EQ(spy.count(), 2);
    // The cut text is what is compared: a longer text with the same head changes nothing.
    box.setMaxLength(1);
    // Cut to one character, "bcd" becomes "b", which equals the current text, so there is no third
    // emission.
    box.setText(QStringLiteral("bcd"));
    EXPECT_EQ(spy.count(), 2);
}

TEST(TextBox, KeyPressFilterDropsAndPasses)
{
    tk::TextBox box;
    // The filter receives the key code by reference, and setting it to 0 drops the key. Letters
    // vanish while digits and the code 8 pass, and the Backspace below must still delete.
    box.setKeyPress([](int& k) { if (k != 8 && (k < '0' || k > '9')) k = 0; });
    box.show();
    QTest::keyClicks(&box, QStringLiteral("1a2b"));
    EXPECT_EQ(box.Text(), QStringLiteral("12"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), QStringLiteral("1"));
}

TEST(Label, ChangeOnlyOnRealChange)
{
    tk::Label label;
    QSignalSpy spy(&label, &tk::Label::Change);
    label.setCaption(QStringLiteral("10 01"));
    label.setCaption(QStringLiteral("10 01"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(ListBox, SelectingFromCodeRaisesClick)
{
    tk::ListBox list;
    list.AddItems({ QStringLiteral("a"), QStringLiteral("b") });
    QSignalSpy spy(&list, &tk::ListBox::Click);
    // Selecting index 1 from code counts as a click. Clearing with -1 must not, and it leaves
    // ListIndex at -1.
    list.setListIndex(1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(list.Text(), QStringLiteral("b"));
    list.setListIndex(-1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(list.ListIndex(), -1);
}

TEST(OptionButton, ClickFromCodeOnlyWhenNotSelectedAndOthersStaySilent)
{
    QWidget frame;
    auto* a = new tk::OptionButton(QStringLiteral("a"), &frame);
    auto* b = new tk::OptionButton(QStringLiteral("b"), &frame);
    QSignalSpy spyA(a, &tk::OptionButton::Click);
    QSignalSpy spyB(b, &tk::OptionButton::Click);
    // The second setValue(true) finds a already selected and emits nothing. Choosing b, a sibling
    // under the same parent, clears a without raising a's Click again.
    a->setValue(true);
    a->setValue(true);
    EXPECT_EQ(spyA.count(), 1);
    b->setValue(true);
    EXPECT_FALSE(a->Value());
    EXPECT_EQ(spyA.count(), 1);
    EXPECT_EQ(spyB.count(), 1);
}

TEST(Timer, OnOffAndTicks)
{
    // The interval is 20 ms and the tick handler switches the timer off. After the 100 ms wait
    // below, which spans five intervals, the count must still be 1.
    tk::Timer timer(20);
    int ticks = 0;
    QObject::connect(&timer, &tk::Timer::Tick, [&] { ++ticks; timer.setEnabled(false); });
    timer.setEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    ASSERT_TRUE(testsupport::waitFor([&] { return ticks > 0; }));
    EXPECT_FALSE(timer.Enabled());
    // Stopped by its own tick: no second one comes in a few of its intervals.
    QTest::qWait(100);
    EXPECT_EQ(ticks, 1);
}

TEST(ListBox, EachMouseClickRaisesClickOnce)
{
    tk::ListBox list;
    list.AddItems({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    list.resize(200, 200);
    list.show();
    QSignalSpy spy(&list, &tk::ListBox::Click);
    auto clickRow = [&](int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    };
    clickRow(1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(list.ListIndex(), 1);
    clickRow(1);   // the selected row again
    EXPECT_EQ(spy.count(), 2);
    clickRow(2);
    EXPECT_EQ(spy.count(), 3);
    // Moving with the keyboard selects like a click.
    QApplication::setActiveWindow(&list);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(list.ListIndex(), 1);
}

TEST(Image, APictureForTheFirstPaintIsDrawnOnlyWhenTheImageIsPaintedAndOnce)
{
    QWidget window;
    window.resize(100, 40);
    auto* visible = new tk::Image(&window);
    // The window is 40 rows tall, so an image at y 60 lies wholly outside it and gets no paint
    // until the window grows.
    visible->setGeometry(0, 0, 20, 20);
    // Placed below the window's bottom edge, as the pictures under a folded window are.
    auto* folded = new tk::Image(&window);
    folded->setGeometry(0, 60, 20, 20);
    int drawnVisible = 0, drawnFolded = 0;
    // Returns a producer that counts its calls in the given counter and yields a 20 by 20 red
    // picture. The counter is captured by reference and lives as long as the test.
    const auto red = [](int& count) {
        return [&count] {
            ++count;
            QPixmap pm(20, 20);
            pm.fill(Qt::red);
            return pm;
        };
    };
    visible->setPictureOnFirstPaint(red(drawnVisible));
    folded->setPictureOnFirstPaint(red(drawnFolded));
    EXPECT_EQ(drawnVisible, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    visible->repaint();
    EXPECT_EQ(drawnVisible, 1);
    EXPECT_EQ(drawnFolded, 0);
    EXPECT_EQ(visible->grab().toImage().pixelColor(10, 10), QColor(Qt::red));

    // Unfolded: drawn then, once.
    window.resize(100, 100);
    // There are two repaints after unfolding, and the producer must run on the first one only.
    folded->repaint();
    folded->repaint();
    EXPECT_EQ(drawnFolded, 1);
    EXPECT_EQ(folded->grab().toImage().pixelColor(10, 10), QColor(Qt::red));

    // A picture set afterwards replaces one still waiting for its paint.
    auto* replaced = new tk::Image(&window);
    replaced->setGeometry(40, 0, 20, 20);
    int drawnReplaced = 0;
    replaced->setPictureOnFirstPaint(red(drawnReplaced));
    QPixmap blue(20, 20);
    blue.fill(Qt::blue);
    // setPicture before any paint discards the waiting producer, so red is never drawn and the
    // pixel reads blue.
    replaced->setPicture(blue);
    replaced->show();
    replaced->repaint();
    EXPECT_EQ(drawnReplaced, 0);
    EXPECT_EQ(replaced->grab().toImage().pixelColor(10, 10), QColor(Qt::blue));
}

// An editable chooser showing one of its items' names: leaving it or pressing Enter passes the text
// through, only a pick from the list (here the arrow keys) is a Click.
TEST(ComboBox, OnlyAChoiceFromTheListIsAClick)
{
    QWidget window;
    auto* combo = new tk::ComboBox(&window, true);
    auto* next = new tk::TextBox(&window);
    next->move(0, 40);
    combo->AddItem(QStringLiteral("a"));
    combo->AddItem(QStringLiteral("b"));
    // With no current item, the text shows "b", the name of an item, as if typed rather than
    // picked.
    combo->setCurrentIndex(-1);
    combo->setText(QStringLiteral("b"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy clicks(combo, &tk::ComboBox::Click);

    combo->setFocus();
    // Focus moves away and back, so the combo is left once, and leaving must not count as a pick.
    next->setFocus();
    ASSERT_TRUE(next->hasFocus());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(combo->Text(), QStringLiteral("b"));

    // Up from "b" picks the item above it, "a", and this is the only Click.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(combo->Text(), QStringLiteral("a"));
}

TEST(CommandButton, EnterPressesAFocusedButtonAsSpaceDoes)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {
        { "Space", Qt::Key_Space, Qt::NoModifier, 1 },
        { "Enter", Qt::Key_Return, Qt::NoModifier, 1 },
        { "keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1 },
        { "Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 0 },
        { "a letter", Qt::Key_A, Qt::NoModifier, 0 },
    };
    QWidget window;
    auto* button = new tk::CommandButton(QStringLiteral("ابحث"), &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Focus is set again each round, and the counting connection is dropped afterwards, so
        // each case counts only its own key.
        button->setFocus(Qt::TabFocusReason);
        int clicks = 0;
        const auto counting = QObject::connect(button, &tk::CommandButton::Click, [&] { ++clicks; });
        QTest::keyClick(button, c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks);
        QObject::disconnect(counting);
    }
    // A disabled button takes no key.
    int clicks = 0;
    QObject::connect(button, &tk::CommandButton::Click, [&] { ++clicks; });
    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
}
