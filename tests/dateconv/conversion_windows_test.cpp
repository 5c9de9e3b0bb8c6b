/*
 * Drives the two conversion windows through their controls the way a user would: key presses on
 * the drop-down lists and the year box, mouse clicks on the convert buttons, and then reads the
 * four result boxes. Every test starts and ends with both windows closed and their deferred
 * deletes flushed, so Form1::instance() and Form2::instance() build fresh windows on their
 * defaults. The fixture also pins the desktop language to US English and restores the system one
 * afterwards. Parameterised cases enter dates and compare the shown weekday, day, month and year.
 * Other tests check when the convert button turns on, that results stay inside their boxes'
 * pixels, and the legends and layout.
 */
#include "dateconv/Form1.h"
#include "dateconv/Form2.h"
#include "dateconv/HijriMonthNames.h"
#include "platform/DateFunctions.h"
#include "SystemLanguages.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {

// close() only queues a window's deletion; sending the posted DeferredDelete events now lets the
// isOpen() checks that follow see the window already gone.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void closeBoth()
{
    // Each window is closed only if open, because instance() is also how a fresh window gets
    // built, and calling it here would create a window just to close it.
    if (Form1::isOpen())
        Form1::instance()->close();
    if (Form2::isOpen())
        Form2::instance()->close();
    flushDeletes();
}

void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Replaces the year box's text as a user would: select all, then type.
void typeYear(ConversionWindow* w, const QString& keys)
{
    // Ctrl+A selects the whole text, so one Backspace empties the box and the typed keys then pass
    // through the box's own filter; empty keys leave the box empty.
    w->txtYear->setFocus();
    QTest::keyClick(w->txtYear, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->txtYear, Qt::Key_Backspace);
    QTest::keyClicks(w->txtYear, keys);
}

// Moves a drop-down list to an item with the keyboard, as a user picks it.
void pick(tk::ComboBox* list, const QString& item)
{
    // findText gives -1 for an item the list lacks; the fatal assertion then returns from this
    // helper only, and the calling test carries on.
    const int target = list->findText(item);
    ASSERT_GE(target, 0);
    list->setFocus();
    // The list moves one item per key press, as under a user's hand, so every item between the
    // current and the target is passed through on the way.
    while (list->currentIndex() < target)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target)
        QTest::keyClick(list, Qt::Key_Up);
}

// The four result boxes in date-line order: weekday from Text6, day from Text1, month name from
// Text7, year from Text3.
struct Shown {
    QString weekday, day, month, year;
};

Shown shown(const ConversionWindow* w)
{
    return {w->Text6->Text(), w->Text1->Text(), w->Text7->Text(), w->Text3->Text()};
}

class ConversionWindows : public testing::Test {
protected:
    void SetUp() override
    {
        // Both windows are closed before each test as well as after, so each test opens windows on
        // their defaults and not on what an earlier test entered.
        closeBoth();
        // A desktop in English, as most are.
        platform::DateFunctions::setSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        closeBoth();
        platform::DateFunctions::setSystemLocale(QLocale::system());
    }
};

TEST_F(ConversionWindows, Form1OpensOnItsDefaultsAndConvertsThem)
{
    Form1* f = Form1::instance();
    f->showWindow();
    EXPECT_EQ(f->ComDay->Text(), "21");
    EXPECT_EQ(f->ComMonth->Text(), "6");
    EXPECT_EQ(f->txtYear->Text(), "1958");
    // The day list offers 31 days whatever the month, and the month list offers 12 months.
    EXPECT_EQ(f->ComDay->ListCount(), 31);
    EXPECT_EQ(f->ComMonth->ListCount(), 12);
    EXPECT_EQ(f->Combo1->ListIndex(), 0);
    EXPECT_EQ(f->Combo1->List(0), QStringLiteral("تحويل من ميلادي إلى هجري"));
    EXPECT_EQ(f->Combo1->List(1), QStringLiteral("تحويل من هجري إلى ميلادي"));
    EXPECT_TRUE(f->Command1->isEnabled());
    for (const QString& text : {f->Text6->Text(), f->Text1->Text(), f->Text7->Text(), f->Text3->Text()})
        EXPECT_TRUE(text.isEmpty());

    click(f->Command1);
    const Shown s = shown(f);
    EXPECT_EQ(s.weekday, QStringLiteral("السبت"));
    EXPECT_EQ(s.day, "4");
    EXPECT_EQ(s.month, QStringLiteral("ذو الحجة"));
    EXPECT_EQ(s.year, "1377");
    // After a conversion the button stays off until an input changes, as
    // ButtonWaitsForATouchedInput works through.
    EXPECT_FALSE(f->Command1->isEnabled());
    // Cell H holds the day number, 2436376 for 21 June 1958, the same value the worksheet tests
    // expect.
    EXPECT_EQ(f->worksheetValue(u'H'), "2436376");
}

TEST_F(ConversionWindows, Form2OpensFromForm1AndConvertsItsDefaults)
{
    Form1* f1 = Form1::instance();
    f1->showWindow();
    // Choosing the second item of Form1's list opens Form2 while Form1 stays visible, and Form1's
    // list keeps that item.
    pick(f1->Combo1, f1->Combo1->List(1));
    ASSERT_TRUE(Form2::isOpen());
    Form2* f2 = Form2::instance();
    EXPECT_TRUE(f2->isVisible());
    EXPECT_TRUE(f1->isVisible());
    EXPECT_EQ(f1->Combo1->ListIndex(), 1);

    EXPECT_EQ(f2->ComDay->Text(), "4");
    EXPECT_EQ(f2->ComMonth->Text(), "12");
    EXPECT_EQ(f2->txtYear->Text(), "1377");
    EXPECT_EQ(f2->Combo1->List(0), QStringLiteral("تحويل من هجري إلى ميلادي"));
    EXPECT_EQ(f2->Combo1->ListIndex(), 0);
    EXPECT_TRUE(f2->Text6->Text().isEmpty());
    EXPECT_TRUE(f2->cmdCount->isEnabled());

    click(f2->cmdCount);
    const Shown s = shown(f2);
    EXPECT_EQ(s.weekday, "Saturday");
    EXPECT_EQ(s.day, "21");
    EXPECT_EQ(s.month, "June");
    EXPECT_EQ(s.year, "1958");
    EXPECT_FALSE(f2->cmdCount->isEnabled());
}

TEST_F(ConversionWindows, Form2OpensForm1)
{
    Form2* f2 = Form2::instance();
    f2->showWindow();
    pick(f2->Combo1, f2->Combo1->List(1));
    ASSERT_TRUE(Form1::isOpen());
    EXPECT_TRUE(Form1::instance()->isVisible());
    EXPECT_EQ(Form1::instance()->txtYear->Text(), "1958");
    // The first item does nothing.
    Form1::instance()->close();
    flushDeletes();
    // With Form1 closed, choosing Form2's first item, its own direction, must not open Form1.
    pick(f2->Combo1, f2->Combo1->List(0));
    EXPECT_FALSE(Form1::isOpen());
}

TEST_F(ConversionWindows, YearBoxTakesDigitsOnlyAndAtMostFour)
{
    Form1* f = Form1::instance();
    f->showWindow();
    // Letters, the space and the minus sign are dropped, so "2a0 0-8" leaves 2008; the length
    // limit of 4 then turns away the 9.
    typeYear(f, QStringLiteral("2a0 0-8"));
    EXPECT_EQ(f->txtYear->Text(), "2008");
    QTest::keyClick(f->txtYear, Qt::Key_9);
    EXPECT_EQ(f->txtYear->Text(), "2008");
    QTest::keyClick(f->txtYear, Qt::Key_Backspace);
    EXPECT_EQ(f->txtYear->Text(), "200");
    QTest::keyClicks(f->txtYear, QStringLiteral("x "));
    // an Arabic-Indic digit is not one of the digits the box takes
    QKeyEvent arabicOne(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u0661"));
    // The event carries only text and no key code, so the box must judge the character itself.
    QApplication::sendEvent(f->txtYear, &arabicOne);
    EXPECT_EQ(f->txtYear->Text(), "200");
}

TEST_F(ConversionWindows, ButtonWaitsForATouchedInput)
{
    Form1* f = Form1::instance();
    f->showWindow();
    click(f->Command1);
    ASSERT_FALSE(f->Command1->isEnabled());
    const Shown first = shown(f);

    // a letter changes no text, so the button stays off
    f->txtYear->setFocus();
    // A rejected letter leaves the text as it was, so no change reaches the button.
    QTest::keyClick(f->txtYear, Qt::Key_Q);
    EXPECT_FALSE(f->Command1->isEnabled());

    pick(f->ComDay, "22");
    EXPECT_TRUE(f->Command1->isEnabled());
    // changing the entries leaves the last result on show
    EXPECT_EQ(shown(f).day, first.day);
    // Setting the day back to 21 and converting again must give the same weekday, day and year as
    // the first conversion.
    pick(f->ComDay, "21");
    click(f->Command1);
    EXPECT_EQ(shown(f).weekday, first.weekday);
    EXPECT_EQ(shown(f).day, first.day);
    EXPECT_EQ(shown(f).year, first.year);

    pick(f->ComMonth, "5");
    EXPECT_TRUE(f->Command1->isEnabled());
    click(f->Command1);
    EXPECT_FALSE(f->Command1->isEnabled());
    typeYear(f, QStringLiteral("2008"));
    EXPECT_TRUE(f->Command1->isEnabled());
}

struct WindowCase {
    bool hijriToGregorian;
    const char *day, *month, *year;
    const char *weekday, *shownDay, *shownMonth, *shownYear;
};

// Mixing the fixture into the parameterised class gives every date case the same SetUp and
// TearDown.
class ConversionWindowDates : public ConversionWindows, public testing::WithParamInterface<WindowCase> {};

TEST_P(ConversionWindowDates, EnteredThroughTheControls)
{
    const WindowCase& c = GetParam();
    // Both windows share ConversionWindow's controls, so one path enters the date; only the
    // convert button differs by name, so the click picks the concrete window's button.
    ConversionWindow* w = c.hijriToGregorian ? static_cast<ConversionWindow*>(Form2::instance())
                                             : static_cast<ConversionWindow*>(Form1::instance());
    w->showWindow();
    pick(w->ComDay, QString::fromLatin1(c.day));
    pick(w->ComMonth, QString::fromLatin1(c.month));
    typeYear(w, QString::fromLatin1(c.year));
    click(c.hijriToGregorian ? static_cast<QWidget*>(Form2::instance()->cmdCount)
                             : static_cast<QWidget*>(Form1::instance()->Command1));
    const Shown s = shown(w);
    // An empty weekday means the case does not check it.
    if (*c.weekday) {
        EXPECT_EQ(s.weekday, QString::fromUtf8(c.weekday));
    }
    EXPECT_EQ(s.day, QString::fromLatin1(c.shownDay));
    EXPECT_EQ(s.month, QString::fromUtf8(c.shownMonth));
    EXPECT_EQ(s.year, QString::fromLatin1(c.shownYear));
}

INSTANTIATE_TEST_SUITE_P(Dates, ConversionWindowDates, testing::Values(
    WindowCase{false, "23", "3", "2023", "الخميس", "1", "رمضان", "1444"},
    // an empty year box is year 0
    WindowCase{false, "21", "6", "", "الاربعاء", "29", "صفر", "-640"},
    WindowCase{false, "1", "1", "1", "الاثنين", "12", "شعبان", "-639"},
    // day 0 of the division: the day after the day before
    WindowCase{false, "24", "1", "1583", "", "30", "ذو الحجة", "990"},
    WindowCase{false, "4", "5", "2000", "", "30", "محرم", "1421"},
    WindowCase{false, "28", "10", "2000", "", "30", " رجب", "1421"},
    WindowCase{true, "1", "9", "1429", "Monday", "1", "September", "2008"},
    WindowCase{true, "1", "1", "9999", "Wednesday", "1", "November", "10322"},
    WindowCase{true, "1", "1", "", "", "26", "July", "621"}),
    [](const testing::TestParamInfo<WindowCase>& info) {
        const WindowCase& c = info.param;
        // An empty year would leave a name ending in an underscore, so it is named NoYear: Hijri
        // 1/1 with no year becomes "Hijri_" plus caseName("1_1_NoYear").
        const std::string year = *c.year ? c.year : "NoYear";
        return std::string(c.hijriToGregorian ? "Hijri_" : "Gregorian_")
            + testsupport::caseName(std::string(c.day) + "_" + c.month + "_" + year);
    });

// The columns of a result box in which its text leaves ink, as the box is drawn on screen.
std::pair<int, int> inkColumns(tk::TextBox* box)
{
    // grab() draws the box as it appears on screen, clipping included.
    const QImage img = box->grab().toImage();
    const QColor back = box->palette().color(QPalette::Base);
    // first starts past the last column and last at -1, so a box with no ink gives first > last,
    // which the caller's ASSERT_LE catches.
    int first = img.width();
    int last = -1;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            const QColor c = img.pixelColor(x, y);
            // A pixel counts as ink when its three channel differences from the background add up
            // to more than 60; for example, grey 200,200,200 on white differs by 165, while a
            // faint fringe of 15 per channel, totalling 45, does not.
            if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue()) > 60) {
                first = std::min(first, x);
                last = std::max(last, x);
                // One ink pixel settles the column, so the scan moves on to the next column.
                break;
            }
        }
    }
    return {first, last};
}

// Every result shows whole: its ink stays off both edges of its box, where a text too wide for
// the box would run out of it.
void expectWholeResults(ConversionWindow* w)
{
    for (tk::TextBox* box : {w->Text6, w->Text1, w->Text7, w->Text3}) {
        const auto [first, last] = inkColumns(box);
        ASSERT_LE(first, last) << qPrintable(box->Text());
        // A margin of one pixel on each side is required; ink in column 0 or width-1 marks text
        // that reaches the box's edge.
        EXPECT_GE(first, 1) << qPrintable(box->Text());
        EXPECT_LE(last, box->width() - 2) << qPrintable(box->Text());
    }
}

TEST_F(ConversionWindows, EveryHijriMonthShowsWholeInForm1)
{
    Form1* f = Form1::instance();
    f->showWindow();
    for (int month = 1; month <= 12; ++month) {
        // the middle of each month of 1429, found through the other direction
        const dateconv::GregorianResult g = dateconv::HijriToGregorian(15, month, 1429);
        pick(f->ComDay, QString::number(g.day));
        pick(f->ComMonth, QString::number(g.month));
        typeYear(f, QString::number(g.year));
        click(f->Command1);
        ASSERT_EQ(f->Text7->Text(), dateconv::HijriMonthNames()[month - 1]);
        expectWholeResults(f);
    }
}

TEST_F(ConversionWindows, EveryGregorianMonthAndWeekdayShowsWholeInForm2)
{
    Form2* f = Form2::instance();
    f->showWindow();
    // The year 1429 is typed once and stays, because only the day and month change across the
    // conversions below.
    typeYear(f, QStringLiteral("1429"));
    // the twelve months of 2008, then the seven weekdays of a week of September
    for (int month = 1; month <= 12; ++month) {
        pick(f->ComDay, QStringLiteral("15"));
        pick(f->ComMonth, QString::number(month));
        click(f->cmdCount);
        expectWholeResults(f);
    }
    pick(f->ComMonth, QStringLiteral("9"));
    // Ramadan 1429 begins on Monday 1 September 2008, so days 1 to 7 give seven consecutive dates
    // covering every weekday, each still in September.
    for (int day = 1; day <= 7; ++day) {
        pick(f->ComDay, QString::number(day));
        click(f->cmdCount);
        ASSERT_EQ(f->Text7->Text(), "September");
        expectWholeResults(f);
    }
}

// The Hijri-to-Gregorian window names the weekday in the desktop's language and the month as the
// legend beside it does, in English, on every desktop.
TEST_F(ConversionWindows, Form2WeekdayInTheDesktopsLanguageMonthAsItsLegend)
{
    // Each language gets a fresh Form2 on its defaults, 4/12/1377, because the window is closed at
    // the end of each pass before the language object restores the system locale.
    for (const DateLineLanguage& c : dateLineLanguages()) {
        SCOPED_TRACE(c.what);
        SystemLanguage language(c.system);
        Form2* f = Form2::instance();
        f->showWindow();
        click(f->cmdCount);
        const Shown s = shown(f);
        EXPECT_EQ(s.weekday, QString::fromUtf8(c.weekday));
        EXPECT_EQ(s.day, "21");
        EXPECT_EQ(s.month, "June");
        // The month legend holds a line such as "6  - June", so the shown name has to match the
        // legend's spelling.
        EXPECT_TRUE(f->Label16->Caption().split(u'\n').contains(QStringLiteral("6  - ") + s.month));
        EXPECT_EQ(s.year, "1958");
        EXPECT_EQ(f->worksheetValue(u'C'), "2436376");
        expectWholeResults(f);
        closeBoth();
    }
}

TEST_F(ConversionWindows, PastedYearIsReadUpToItsFirstNonDigit)
{
    Form1* f = Form1::instance();
    f->showWindow();
    typeYear(f, QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("58ab"));
    QTest::keyClick(f->txtYear, Qt::Key_V, Qt::ControlModifier);
    // If the paste did not land, the platform has no working clipboard, and the test is skipped
    // instead of failed.
    if (f->txtYear->Text() != "58ab")
        GTEST_SKIP() << "no clipboard on this platform";
    // The pasted text gets past the key filter, so the year is read up to its first non-digit as
    // 58, and 21/6/58 gives Friday 18/5/-580 as in the conversion tests.
    click(f->Command1);
    EXPECT_EQ(shown(f).weekday, QStringLiteral("الجمعة"));
    EXPECT_EQ(shown(f).day, "18");
    EXPECT_EQ(shown(f).year, "-580");
}

TEST_F(ConversionWindows, ClosingOneLeavesTheOtherAndReopensOnDefaults)
{
    Form1* f1 = Form1::instance();
    f1->showWindow();
    pick(f1->ComDay, "1");
    click(f1->Command1);
    pick(f1->Combo1, f1->Combo1->List(1));
    Form2* f2 = Form2::instance();

    // Command3 closes Form1 alone; Form2 must stay open and visible.
    click(f1->Command3);
    flushDeletes();
    EXPECT_FALSE(Form1::isOpen());
    ASSERT_TRUE(Form2::isOpen());
    EXPECT_TRUE(f2->isVisible());

    // opened again from the twin's list: a fresh window on its defaults
    pick(f2->Combo1, f2->Combo1->List(1));
    ASSERT_TRUE(Form1::isOpen());
    Form1* again = Form1::instance();
    EXPECT_EQ(again->ComDay->Text(), "21");
    EXPECT_TRUE(again->Text1->Text().isEmpty());
    EXPECT_TRUE(again->Command1->isEnabled());
}

TEST_F(ConversionWindows, ShowingAnOpenWindowKeepsItsEntriesAndResults)
{
    Form1* f = Form1::instance();
    f->showWindow();
    pick(f->ComMonth, "5");
    typeYear(f, QStringLiteral("2008"));
    pick(f->ComDay, "27");
    click(f->Command1);
    const Shown before = shown(f);

    // showWindow on an open window returns the same instance, keeps its entries and results, and
    // leaves the button off.
    Form1::instance()->showWindow();
    EXPECT_EQ(Form1::instance(), f);
    EXPECT_EQ(f->ComDay->Text(), "27");
    EXPECT_EQ(f->txtYear->Text(), "2008");
    EXPECT_EQ(shown(f).day, before.day);
    EXPECT_EQ(shown(f).month, QStringLiteral("جمادى الأولى"));
    // 27 May 2008 converts to 22 Jumada al-Ula 1429.
    EXPECT_EQ(before.day, "22");
    EXPECT_FALSE(f->Command1->isEnabled());
}

TEST_F(ConversionWindows, LayoutAndLegends)
{
    Form1* f1 = Form1::instance();
    Form2* f2 = Form2::instance();
    EXPECT_EQ(f1->windowTitle(), " ");
    EXPECT_EQ(f1->Label12->Caption(), QStringLiteral("تحويل من ميلادي إلى هجري"));
    EXPECT_EQ(f2->Label12->Caption(), QStringLiteral("تحويل من هجري إلى ميلادي "));
    EXPECT_EQ(f1->Frame1->title(), QStringLiteral("التاريخ  الميلادي المطلوب تحويله"));
    EXPECT_EQ(f2->Frame1->title(), QStringLiteral("التاريخ  الهجري المطلوب تحويله"));
    EXPECT_EQ(f1->txtYear->maxLength(), 4);

    // Form1 reads right to left as an Arabic date line, Form2 left to right.
    EXPECT_GT(f1->Text6->x(), f1->Text1->x());
    EXPECT_GT(f1->Text1->x(), f1->Text7->x());
    EXPECT_GT(f1->Text7->x(), f1->Text3->x());
    EXPECT_LT(f2->Text6->x(), f2->Text1->x());
    EXPECT_LT(f2->Text1->x(), f2->Text7->x());
    EXPECT_LT(f2->Text7->x(), f2->Text3->x());
    EXPECT_TRUE(f1->Text6->isReadOnly());

    // Each legend lists the twelve months, one line each, numbered with a double space before the
    // dash for months below 10.
    const QStringList gregorian = f1->Label16->Caption().split(u'\n');
    ASSERT_EQ(gregorian.size(), 12);
    EXPECT_EQ(gregorian[0], "1  - January");
    EXPECT_EQ(gregorian[9], "10- October");
    const QStringList hijri = f2->Label17->Caption().split(u'\n');
    ASSERT_EQ(hijri.size(), 12);
    EXPECT_EQ(hijri[6], QStringLiteral("7  - رجب"));
    EXPECT_EQ(hijri[10], QStringLiteral("11- ذوالقعدة"));
    EXPECT_EQ(hijri[11], QStringLiteral("12- ذو الحجة"));
    EXPECT_EQ(f1->Label17->Caption(), f2->Label17->Caption());
    // all twelve lines show, whatever font stands in
    for (tk::Label* legend : {f1->Label16, f1->Label17, f2->Label16, f2->Label17})
        EXPECT_GE(legend->height(), legend->sizeHint().height());

    // every control stands inside its window
    for (ConversionWindow* w : {static_cast<ConversionWindow*>(f1), static_cast<ConversionWindow*>(f2)}) {
        // Only direct children are checked; separate top-level windows and framHide are skipped.
        for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || child == w->framHide)
                continue;
            EXPECT_TRUE(w->rect().contains(child->geometry())) << qPrintable(w->objectName());
        }
    }
}

} // namespace
