/*
 * Drives the window through its real widgets with mouse and key events and checks what it shows
 * and stores. The fixture removes the stored currency before each test and routes every message
 * box to a handler that records the call and answers OK. After each test it closes the window,
 * delivers deferred deletions and restores the default locale, so every test starts from a fresh
 * window. Helpers click a title in a list, pick a currency through the chooser's popup, type a
 * price key by key, or send text that has no key of its own. The tests cover layout on opening,
 * topic display, the gram-price calculator and its zakat message, the currency chooser and code
 * box, the keyboard layout switch and the title search.
 */
#include <gtest/gtest.h>

#include "measures/MeasuresTables.h"
#include "measures/frmKafarat.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/XkbLayouts.h"
#include "services/RegEdit.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextBlock>

namespace {

// Titles exactly as they stand in the topic list; choose() and the searches match them exactly, so
// a single changed character makes the helper fail to find its row.
const QString NisabGold1 = QStringLiteral("النصاب الأول لزكاة الذهب");
const QString NisabGold2 = QStringLiteral("النصاب الثاني لزكاة الذهب");
const QString NisabSilver1 = QStringLiteral("النصاب الأول لزكاة الفضة");
const QString NisabSilver2 = QStringLiteral("النصاب الثاني لزكاة الفضة");
const QString Dinar = QStringLiteral("الدينار الشرعي وهو المثقال الشرعي");
const QString Hanut = QStringLiteral("حنوط الميت");
const QString Are = QStringLiteral("الآر");
const QString Treasure = QStringLiteral("نصاب الكنز للخمس");
const QString Mahr = QStringLiteral("مهر السنة");
const QString Qintar = QStringLiteral("القنطار الشرعي");
// Holds two blanks after its first word, as the list item does; TitleWithTwoBlanksFindsItsText
// checks that this title still leads to its text.
const QString VowFast = QStringLiteral("كفارة  الإفطار في صيام نذر معين");
// Message texts are compared whole against the recorded box calls, so the trailing blank is part
// of what must match.
const QString NotFound = QStringLiteral("لا توجد هذه الكلمة ");
const QString LettersOnly = QStringLiteral("الرجاء كتابة ثلاثة أحرف إنجليزية فقط");

class WeightsWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept here and restored in TearDown, because some tests switch the default locale to
        // German.
        savedLocale = QLocale();
        // With no stored currency, every test opens with an empty chooser and the code box at BHD,
        // unless the test writes a value before calling open().
        RegEdit::DeleteSetting(frmKafarat::exchangeSettingPath());
        // Each message box is recorded instead of shown and answered with OK at once, so modal
        // calls return and the tests can count and read the boxes afterwards.
        platform::setMsgBoxHandler([this](const platform::MsgBoxCall& call) {
            boxes.push_back(call);
            return int(platform::vbOK);
        });
    }

    void TearDown() override
    {
        // Closing goes through the window's own close path, which stores the chooser text; tests
        // that close the window themselves leave loaded() null and skip this step.
        if (frmKafarat* w = frmKafarat::loaded())
            w->close();
        // Delivers now the deferred deletions that would otherwise wait for an event loop, so no
        // widget of this test lingers into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setMsgBoxHandler({});
        QLocale::setDefault(savedLocale);
    }

    frmKafarat* open()
    {
        // Creates the window or shows the one already loaded; loaded() then returns that single
        // window.
        frmKafarat::showWindow();
        frmKafarat* w = frmKafarat::loaded();
        // Clicks and geometry checks need a mapped window; a failure here is recorded, but the
        // pointer is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Clicks a title in the topic list with the mouse, as the user does.
    static void choose(tk::ListBox* list, const QString& title)
    {
        // Exactly one exact match is required; a failing ASSERT here returns from this helper
        // only, and the calling test carries on.
        const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        // A row scrolled out of view has a visual rect outside the viewport, and a click at its
        // centre would miss it.
        list->scrollToItem(found.first());
        const QRect r = list->visualItemRect(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Opens the currency chooser's list from the keyboard and clicks the name in it.
    static void pickCurrency(frmKafarat* w, const QString& name)
    {
        tk::ComboBox* combo = w->ComExchange;
        combo->setFocus();
        // F4 opens the popup from the keyboard; the popup only appears after events are processed,
        // hence the polling wait below.
        QTest::keyClick(combo, Qt::Key_F4);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(testsupport::waitFor([&] { return list->isVisible(); }));
        // findText gives -1 for a name that is not listed, and the index is then invalid, so the
        // ASSERT catches an unknown name.
        const QModelIndex item = combo->model()->index(combo->findText(name, Qt::MatchExactly), 0);
        ASSERT_TRUE(item.isValid()) << name.toStdString();
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        // The popup closing confirms that the click was taken as a choice, after which the chooser
        // must show the name.
        ASSERT_TRUE(testsupport::waitFor([&] { return !list->isVisible(); }));
        ASSERT_EQ(combo->Text(), name);
    }

    static void typePrice(frmKafarat* w, const QString& keys)
    {
        w->txtWrit->setFocus();
        // keyClicks sends one key event per character, so the price box's key filter applies;
        // setText or pasting would bypass it, as later tests show.
        QTest::keyClicks(w->txtWrit, keys);
    }

    // Types one character that has no key of its own on a Latin keyboard (an Arabic letter).
    static void typeText(QWidget* target, const QString& text)
    {
        // QTest::keyClicks derives a key code from each character; for a letter with no key code,
        // this event carries the character in its text alone.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // Every message box raised since SetUp, in the order it was raised.
    std::vector<platform::MsgBoxCall> boxes;
    QLocale savedLocale;
};

// ---- Opening and closing

TEST_F(WeightsWindow, OpensWithNothingChosen)
{
    frmKafarat* w = open();
    // The caption is preceded by 67 blanks.
    EXPECT_EQ(w->windowTitle(), QString(67, u' ') + QStringLiteral("الأوزان والمقادير والكفارات"));
    // The size is given in twips and converted by sizeTw, as is all the geometry checked here.
    EXPECT_EQ(w->size(), platform::sizeTw(11280, 7935));
    // Nothing is chosen yet, so both frames are hidden and all three buttons are disabled; the
    // buttons follow the text in their boxes (see ButtonsFollowThePriceBox).
    EXPECT_FALSE(w->Frame1->isVisible());
    EXPECT_FALSE(w->Frame2->isVisible());
    EXPECT_FALSE(w->cmdSearch->isEnabled());
    EXPECT_FALSE(w->cmdEqual->isEnabled());
    EXPECT_FALSE(w->cmdClear->isEnabled());
    EXPECT_TRUE(w->txtSearch->Text().isEmpty());
    EXPECT_TRUE(w->txtMemo->Text().isEmpty());
    EXPECT_EQ(w->List1->ListIndex(), -1);
    // The code box starts at BHD while the chooser is empty, because SetUp removed any stored
    // currency.
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("BHD"));
    EXPECT_EQ(w->ComExchange->Text(), QString());
    EXPECT_EQ(w->List1->ListCount(), 110);
    EXPECT_EQ(w->ComExchange->ListCount(), 158);
    // Both lists show their items sorted.
    QStringList titles = w->List1->Items();
    // Sorting a copy and comparing it checks that the shown order equals QStringList's default
    // case-sensitive sort, which compares character values.
    QStringList sortedTitles = titles;
    sortedTitles.sort();
    EXPECT_EQ(titles, sortedTitles);
    QStringList names;
    for (int i = 0; i < w->ComExchange->ListCount(); ++i)
        names << w->ComExchange->List(i);
    QStringList sortedNames = names;
    sortedNames.sort();
    EXPECT_EQ(names, sortedNames);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WeightsWindow, ShowingAgainKeepsTheSameWindow)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    // Showing the window again while it is loaded reuses it and keeps its chosen topic.
    frmKafarat::showWindow();
    EXPECT_EQ(frmKafarat::loaded(), w);
    EXPECT_EQ(w->List1->Text(), Dinar);
}

TEST_F(WeightsWindow, PanesAreFittedOnCreation)
{
    frmKafarat* w = open();
    using platform::rectTw;
    // The memo fills the top-left 7735 × 5480 twips, and Frame1 begins exactly at its lower edge.
    EXPECT_EQ(w->txtMemo->geometry(), rectTw(0, 0, 7735, 5480));
    EXPECT_EQ(w->Frame1->geometry().top(), platform::px(5480));
    const QRect list = w->List1->geometry();
    // The list's drawn rectangle starts 80 twips left of the window; the left edge, top and width
    // follow it, but the height does not.
    const QRect drawn = rectTw(-80, 480, 3420, 7420);
    EXPECT_EQ(list.topLeft(), drawn.topLeft());
    EXPECT_EQ(list.width(), drawn.width());
    EXPECT_EQ(w->Picture1->geometry().left(), platform::px(120));
    EXPECT_EQ(w->Frame2->geometry().left(), platform::px(120));

    // The topic list shows whole rows, which keeps its lower edge and scroll arrow inside the window;
    // the drawn height would hang below it.
    const int row = w->List1->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_LE(list.height(), drawn.height());
    // The height lies in the range (drawn - row, drawn]: for example, a 400 px drawn height with
    // 18 px rows gives 22 whole rows, 396 px, which is more than 382.
    EXPECT_GT(list.height(), drawn.height() - row);
    EXPECT_EQ(w->List1->viewport()->height() % row, 0);
    // The list's bottom edge, mapped into window coordinates, must not pass the window's height.
    EXPECT_LE(w->List1->mapTo(w, QPoint(0, list.height())).y(), w->height());
}

TEST_F(WeightsWindow, HasAnIconOfItsOwn)
{
    frmKafarat* w = open();
    const QIcon icon = w->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // A 32 × 32 pixmap exists, and its cache key differs from the application icon's, so the
    // window does not simply inherit that icon.
    EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32));
    EXPECT_NE(icon.cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST_F(WeightsWindow, ResultsPanelHasItsCloseMarkAtTheLeft)
{
    frmKafarat* w = open();
    w->txtSearch->setText(QStringLiteral("الرطل"));
    w->cmdSearch_Click();
    ASSERT_TRUE(w->Frame2->isVisible());
    // The option is filled the way a group box fills it for painting, so subControlRect returns
    // the rectangle where the title "X" is drawn.
    QStyleOptionGroupBox opt;
    opt.initFrom(w->Frame2);
    opt.text = w->Frame2->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opt.textAlignment = w->Frame2->alignment();
    const QRect mark = w->Frame2->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w->Frame2);
    // The label's right edge lying within the left quarter of the frame puts the mark at the left.
    EXPECT_LT(mark.right(), w->Frame2->width() / 4);
    // The results themselves read from the right, their scroll bar on the left.
    EXPECT_EQ(w->List2->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w->Frame2->title(), QStringLiteral("X"));
    // Clicking the mark closes the panel.
    QTest::mouseClick(w->Frame2, Qt::LeftButton, {}, mark.center());
    EXPECT_FALSE(w->Frame2->isVisible());
}

TEST_F(WeightsWindow, CurrencyInstructionStaysInsideItsFrame)
{
    // The fonts that stand in for the drawn ones, as the program installs them at start.
    platform::installFontSubstitutes();
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    ASSERT_TRUE(w->Label1->isVisible());
    // Drawn on its own, without the frame's clip: the lowest line's ink must end above the frame's edge.
    QImage ink(w->Label1->size(), QImage::Format_ARGB32);
    ink.fill(Qt::transparent);
    w->Label1->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    int lowest = -1;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (qAlpha(ink.pixel(x, y)) > 0)
                lowest = y;
    ASSERT_GT(lowest, ink.height() / 2);   // the caption takes several lines
    EXPECT_LT(w->Label1->y() + lowest, w->Frame4->height());
}

TEST_F(WeightsWindow, NoStoredCurrencyOpensEmptyAndClosingStoresEmpty)
{
    frmKafarat* w = open();
    // Written after opening so that only closing can change it; close must overwrite it with the
    // chooser's empty text.
    RegEdit::WriteSetting(frmKafarat::exchangeSettingPath(), QStringLiteral("stale"));
    w->close();
    EXPECT_EQ(frmKafarat::loaded(), nullptr);
    EXPECT_EQ(RegEdit::ReadSetting(frmKafarat::exchangeSettingPath()), QString());
}

TEST_F(WeightsWindow, PickedCurrencyStillLabelsTheSumsAfterReopening)
{
    const QString baht = QStringLiteral("بات تايلندي");
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    // Picking through the popup sets the code box to the currency's code, THB here.
    pickCurrency(w, baht);
    ASSERT_EQ(w->txtExchange->Text(), QStringLiteral("THB"));
    w->close();
    ASSERT_EQ(frmKafarat::loaded(), nullptr);
    // Closing stores the chosen name, not the code.
    EXPECT_EQ(RegEdit::ReadSetting(frmKafarat::exchangeSettingPath()), baht);

    // Opened again on the same settings: no topic, no calculator, the chooser and the code box agree.
    frmKafarat* again = open();
    EXPECT_EQ(again->List1->ListIndex(), -1);
    EXPECT_FALSE(again->Frame1->isVisible());
    EXPECT_TRUE(again->txtMemo->Text().isEmpty());
    EXPECT_EQ(again->ComExchange->Text(), baht);
    EXPECT_EQ(again->txtExchange->Text(), QStringLiteral("THB"));
    choose(again->List1, Dinar);
    typePrice(again, QStringLiteral("10"));
    QTest::mouseClick(again->cmdEqual, Qt::LeftButton);
    // The restored code labels the sum: 10 × 3.5 grams for the dinar = 35.
    EXPECT_EQ(again->txtPrice->Text(), QStringLiteral("THB 35"));
}

// What the chooser shows when the window opens, as the settings kept it; a text that is no name of
// the list (an older or damaged value) cannot label a sum.
TEST_F(WeightsWindow, RestoredCurrencyTextGivesTheCodeOnlyOfAListedName)
{
    // Each stored text is shown as it is. Only an exact list name sets the code box; anything
    // else, including a leading blank or a spelling without the kashida, leaves the default BHD.
    const struct {
        const char* stored;
        const char* code;
    } cases[] = {
        { "دينار كويتي", "KWD" },
        { "روبيه هنديـه", "INR" },    // the kashida belongs to the name
        { "روبيه هنديه", "BHD" },     // so without it the text is no name of the list
        { " دينار كويتي", "BHD" },
        { "Thai baht", "BHD" },
        { "", "BHD" },
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        // Adds the stored text to any failure reported during this pass of the loop.
        SCOPED_TRACE(c.stored);
        // Written before open(), since the window takes the chooser's text from the setting when
        // it opens.
        RegEdit::WriteSetting(frmKafarat::exchangeSettingPath(), stored);
        frmKafarat* w = open();
        EXPECT_EQ(w->ComExchange->Text(), stored);
        EXPECT_EQ(w->txtExchange->Text(), QLatin1String(c.code));
        choose(w->List1, Dinar);
        typePrice(w, QStringLiteral("2"));
        QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
        // 2 × 3.5 = 7, prefixed with whichever code the restored text gave.
        EXPECT_EQ(w->txtPrice->Text(), QLatin1String(c.code) + QStringLiteral(" 7"));
        // Closing keeps the text as it was shown.
        w->close();
        // Even an unlisted or empty text is written back unchanged.
        EXPECT_EQ(RegEdit::ReadSetting(frmKafarat::exchangeSettingPath()), stored);
    }
    // A missing value opens like an empty one.
    RegEdit::DeleteSetting(frmKafarat::exchangeSettingPath());
    frmKafarat* w = open();
    EXPECT_EQ(w->ComExchange->Text(), QString());
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("BHD"));
}

// ---- Topic display

TEST_F(WeightsWindow, GoldNisabOpensTheGoldCalculator)
{
    frmKafarat* w = open();
    choose(w->List1, NisabGold1);
    // The first gold nisab's amount, 70, appears in its text and is copied into the gram box that
    // the calculator multiplies.
    EXPECT_TRUE(w->txtMemo->Text().contains(QStringLiteral("70 غراما")));
    EXPECT_EQ(w->txtgram->Text(), QStringLiteral("70"));
    EXPECT_TRUE(w->Frame1->isVisible());
    EXPECT_TRUE(w->lblGold->isVisible());
    EXPECT_FALSE(w->lblSilver->isVisible());
    // The caption's lines are joined by CRLF; the third line carries the chosen title followed by
    // two blanks.
    const QStringList lines = w->lblGold->Caption().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("بعدما تختار نوع العملة اكتب سعر غرام الذهب الخالص"));
    EXPECT_EQ(lines[1], QStringLiteral("في المربع الأخضر واضغط على ( = ) لتحصل على قيمة"));
    EXPECT_EQ(lines[2], NisabGold1 + QStringLiteral("  بالعملة المحلية في المربع الأزرق"));
    // The silver caption is rebuilt too, though hidden.
    EXPECT_TRUE(w->lblSilver->Caption().startsWith(QStringLiteral("بعدما تختار نوع العملة اكتب سعر غرام الفضة الخالصة\r\n")));
}

TEST_F(WeightsWindow, EmbalmingOpensTheSilverCalculator)
{
    frmKafarat* w = open();
    choose(w->List1, Hanut);
    // 33.25 grams, with the silver caption shown instead of the gold one.
    EXPECT_EQ(w->txtgram->Text(), QStringLiteral("33.25"));
    EXPECT_TRUE(w->Frame1->isVisible());
    EXPECT_TRUE(w->lblSilver->isVisible());
    EXPECT_FALSE(w->lblGold->isVisible());
}

TEST_F(WeightsWindow, UnpricedTopicAfterPricedOneHidesTheCalculator)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    typePrice(w, QStringLiteral("10"));
    w->cmdEqual_Click();
    // A result exists at this point, so the checks below show that choosing Are clears it.
    ASSERT_FALSE(w->txtPrice->Text().isEmpty());
    choose(w->List1, Are);
    EXPECT_EQ(w->txtMemo->Text(), QStringLiteral("الآر: ويستعمل لمقاييس الأراضي ويساوي مائة متر مربع وكل مائة آر تساوي هكتارا."));
    EXPECT_FALSE(w->Frame1->isVisible());
    EXPECT_TRUE(w->txtWrit->Text().isEmpty());
    EXPECT_TRUE(w->txtPrice->Text().isEmpty());
    EXPECT_FALSE(w->cmdEqual->isEnabled());
    // The amount of the last priced topic stays behind, unused.
    EXPECT_EQ(w->txtgram->Text(), QStringLiteral("3.5"));
}

TEST_F(WeightsWindow, ChoosingThePricedTopicAgainClearsPriceAndResult)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    typePrice(w, QStringLiteral("2"));
    w->cmdEqual_Click();
    // selectText picks the same item again from code; choosing it anew still empties the price and
    // the result, although the topic stays the same.
    w->List1->selectText(Dinar);
    EXPECT_TRUE(w->txtWrit->Text().isEmpty());
    EXPECT_TRUE(w->txtPrice->Text().isEmpty());
    EXPECT_TRUE(w->Frame1->isVisible());
}

TEST_F(WeightsWindow, QintarShowsFifteenLinesTheLastEmpty)
{
    frmKafarat* w = open();
    choose(w->List1, Qintar);
    const QTextDocument* doc = w->txtMemo->document();
    // Fifteen blocks: the 14th (number 13, counting from zero) starts with "9- " and the 15th is
    // empty, because the text ends with a line break.
    EXPECT_EQ(doc->blockCount(), 15);
    EXPECT_TRUE(doc->lastBlock().text().isEmpty());
    EXPECT_TRUE(doc->findBlockByNumber(13).text().startsWith(QStringLiteral("9- ")));
}

TEST_F(WeightsWindow, TitleWithTwoBlanksFindsItsText)
{
    frmKafarat* w = open();
    choose(w->List1, VowFast);
    // The title's two blanks still lead to the text, whose opening has only one blank between the
    // same words.
    EXPECT_TRUE(w->txtMemo->Text().startsWith(QStringLiteral("كفارة الإفطار في صيام النذر المعين")));
    EXPECT_FALSE(w->Frame1->isVisible());
}

// ---- Gram price calculator

struct CalcCase {
    const char* name;
    QString topic;
    QString code;       // written into the code box first
    QString keys;       // typed into the price box
    bool enter;         // Enter in the price box instead of "="
    QString result;
    QString message;    // empty: no message box
};

// Combines the fixture with a parameter, so each case gets the recording handler and a fresh
// window.
class Calculator : public WeightsWindow, public testing::WithParamInterface<CalcCase> {};

TEST_P(Calculator, ShowsCodeAndValueAndTheZakatDue)
{
    const CalcCase& c = GetParam();
    frmKafarat* w = open();
    choose(w->List1, c.topic);
    // setText writes the code directly, past the code box's letter filter; an empty code leaves
    // only the blank before the number.
    w->txtExchange->setText(c.code);
    typePrice(w, c.keys);
    if (c.enter) {
        QTest::keyClick(w->txtWrit, Qt::Key_Return);
    } else {
        // The button is enabled only when the price box has text, so only the Enter path can
        // calculate from an empty box.
        ASSERT_TRUE(w->cmdEqual->isEnabled());
        QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
    }
    EXPECT_EQ(w->txtPrice->Text(), c.result);
    if (c.message.isEmpty()) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].style, int(platform::vbOKOnly));
        EXPECT_EQ(boxes[0].title, platform::ProgramTitle);
    }
}

// Each result is the price times the topic's grams, written by numberText: 12.3 × 3.5 = 43.05 for
// Dinar, 7 × 14 = 98 for the second gold nisab, and 1000000000000 × 1250 = 1.25E+15 for Mahr. The
// box appears only for the four nisab titles and carries a fortieth of the result: 98 / 40 = 2.45,
// 400 / 40 = 10. Treasure shares the first nisab's 70 grams (2 × 70 = 140) but brings no box.
// "1.2.3" reads as 1.2 (4.2), and "a1,- 0x" is filtered down to 10 (35).
INSTANTIATE_TEST_SUITE_P(
    WeightsWindow, Calculator,
    testing::Values(
        CalcCase { "ProductIsRoundedToFifteenDigits", Dinar, "BHD", "12.3", false, "BHD 43.05", "" },
        CalcCase { "ZakatDueIsRoundedToFifteenDigits", NisabGold2, "BHD", "7", false, "BHD 98",
                   QStringLiteral(" وفيها \r\n\r\nBHD 2.45") },
        CalcCase { "SecondGoldNisab", NisabGold2, "BHD", "20", false, "BHD 280", QStringLiteral(" وفيها \r\n\r\nBHD 7") },
        CalcCase { "FirstGoldNisab", NisabGold1, "KWD", "20", false, "KWD 1400", QStringLiteral(" وفيها \r\n\r\nKWD 35") },
        CalcCase { "FirstSilverNisab", NisabSilver1, "SAR", "0.8", false, "SAR 400", QStringLiteral(" وفيها \r\n\r\nSAR 10") },
        CalcCase { "SecondSilverNisab", NisabSilver2, "EGP", "0.7", true, "EGP 70", QStringLiteral(" وفيها \r\n\r\nEGP 1.75") },
        CalcCase { "LargeProductInExponentForm", Mahr, "BHD", "1000000000000", false, "BHD 1.25E+15", "" },
        CalcCase { "SecondPeriodEndsThePrice", Dinar, "BHD", "1.2.3", false, "BHD 4.2", "" },
        CalcCase { "LonePeriodReadsAsZero", NisabGold1, "BHD", ".", false, "BHD 0", QStringLiteral(" وفيها \r\n\r\nBHD 0") },
        CalcCase { "EnterWithAnEmptyPriceStillCalculates", NisabGold1, "BHD", "", true, "BHD 0",
                   QStringLiteral(" وفيها \r\n\r\nBHD 0") },
        CalcCase { "EnterCalculatesLikeTheButton", Hanut, "KWD", "4", true, "KWD 133", "" },
        CalcCase { "NisabAmountUnderAnotherTitleGivesNoMessage", Treasure, "BHD", "2", false, "BHD 140", "" },
        CalcCase { "EmptyCodeLeavesTheBlank", NisabGold1, "", "1", false, " 70", QStringLiteral(" وفيها \r\n\r\n 1.75") },
        CalcCase { "UnfittingKeysAreDroppedSilently", Dinar, "BHD", "a1,- 0x", false, "BHD 35", "" }),
    [](const testing::TestParamInfo<CalcCase>& info) { return std::string(info.param.name); });

TEST_F(WeightsWindow, ShownValuesUseTheRegionalDecimalSeparator)
{
    // Set before the window opens; prices are still typed with a period, while shown results use
    // the comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmKafarat* w = open();
    choose(w->List1, NisabGold2);
    typePrice(w, QStringLiteral("0.5"));   // still typed with a period
    QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
    EXPECT_EQ(w->txtPrice->Text(), QStringLiteral("BHD 7"));
    ASSERT_EQ(boxes.size(), 1u);
    // 0.5 × 14 grams = 7, and its fortieth, 0.175, appears as 0,175.
    EXPECT_EQ(boxes[0].text, QStringLiteral(" وفيها \r\n\r\nBHD 0,175"));
    w->cmdClear_Click();
    // Typed after clearing, and then choosing Dinar empties it, so the price is typed again before
    // calculating; without that emptying the box would hold 12.312.3. The result, 12.3 × 3.5 =
    // 43.05, shows as 43,05.
    typePrice(w, QStringLiteral("12.3"));
    w->List1->selectText(Dinar);
    typePrice(w, QStringLiteral("12.3"));
    QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
    EXPECT_EQ(w->txtPrice->Text(), QStringLiteral("BHD 43,05"));
}

TEST_F(WeightsWindow, PriceBeyondTheRangeOfADoubleLeavesTheResult)
{
    frmKafarat* w = open();
    choose(w->List1, NisabGold1);
    typePrice(w, QStringLiteral("2"));
    QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
    ASSERT_EQ(w->txtPrice->Text(), QStringLiteral("BHD 140"));
    // The first calculation raised the zakat box for 140; clearing the list makes only boxes from
    // the second click count.
    boxes.clear();
    // A price of 401 digits is above the largest double, so reading gives no value; the old result
    // stays and no box appears.
    w->txtWrit->setText(QStringLiteral("9") + QString(400, u'9'));
    QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
    EXPECT_EQ(w->txtPrice->Text(), QStringLiteral("BHD 140"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WeightsWindow, PriceBoxTakesDigitsAndPeriodsAndPastedTextUnfiltered)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    // Only digits and periods pass the key filter: letters, blanks, the minus sign and the comma
    // are dropped, leaving 12.5.
    typePrice(w, QStringLiteral("1a2 b.-5,"));
    EXPECT_EQ(w->txtWrit->Text(), QStringLiteral("12.5"));
    QTest::keyClick(w->txtWrit, Qt::Key_Backspace);
    EXPECT_EQ(w->txtWrit->Text(), QStringLiteral("12."));
    w->txtWrit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("3x4"));
    // Ctrl+V pastes without passing through the filter.
    QTest::keyClick(w->txtWrit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->txtWrit->Text(), QStringLiteral("3x4"));
    QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
    // Reading stops at the x, so the price is 3, and 3 × 3.5 = 10.5.
    EXPECT_EQ(w->txtPrice->Text(), QStringLiteral("BHD 10.5"));
}

TEST_F(WeightsWindow, ButtonsFollowThePriceBox)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    typePrice(w, QStringLiteral("."));
    // A lone period is enough text to enable both buttons; deleting it disables them again.
    EXPECT_TRUE(w->cmdEqual->isEnabled());
    EXPECT_TRUE(w->cmdClear->isEnabled());
    QTest::keyClick(w->txtWrit, Qt::Key_Backspace);
    EXPECT_FALSE(w->cmdEqual->isEnabled());
    EXPECT_FALSE(w->cmdClear->isEnabled());
}

TEST_F(WeightsWindow, ClearEmptiesPriceAndResultOnly)
{
    frmKafarat* w = open();
    // Chosen before the topic; the code box takes SAR at once.
    w->ComExchange->setListIndex(w->ComExchange->findText(QStringLiteral("ريال سعودي")));
    choose(w->List1, Dinar);
    typePrice(w, QStringLiteral("4"));
    QTest::mouseClick(w->cmdEqual, Qt::LeftButton);
    ASSERT_EQ(w->txtPrice->Text(), QStringLiteral("SAR 14"));
    // The focus is moved elsewhere first, so the check below shows that Clear itself puts the
    // focus back in the price box.
    w->txtSearch->setFocus();
    QTest::mouseClick(w->cmdClear, Qt::LeftButton);
    // Clear empties only the price and the result; the code, the currency, the topic and the
    // calculator stay.
    EXPECT_TRUE(w->txtWrit->Text().isEmpty());
    EXPECT_TRUE(w->txtPrice->Text().isEmpty());
    EXPECT_FALSE(w->cmdEqual->isEnabled());
    EXPECT_FALSE(w->cmdClear->isEnabled());
    EXPECT_TRUE(w->txtWrit->hasFocus());
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("SAR"));
    EXPECT_EQ(w->ComExchange->Text(), QStringLiteral("ريال سعودي"));
    EXPECT_EQ(w->List1->Text(), Dinar);
    EXPECT_TRUE(w->Frame1->isVisible());
}

// ---- Currency chooser and code box

TEST_F(WeightsWindow, ChoosingACurrencyPutsItsCode)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    // The kashida spellings are list names as they stand; each choice overwrites the code box.
    const struct { const char* name; const char* code; } cases[] = {
        { "دينار كويتي", "KWD" }, { "جنيه مصري", "EGP" }, { "روبيه هنديـه", "INR" }, { "يـورو أوروبي", "EUR" },
    };
    for (const auto& c : cases) {
        const int i = w->ComExchange->findText(QString::fromUtf8(c.name));
        ASSERT_GE(i, 0) << c.name;
        w->ComExchange->setListIndex(i);
        EXPECT_EQ(w->txtExchange->Text(), QLatin1String(c.code)) << c.name;
    }
}

TEST_F(WeightsWindow, CodeBoxTakesLatinLettersOnly)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    w->txtExchange->setFocus();
    w->txtExchange->clear();
    // Lower-case letters stay as typed, with no message.
    QTest::keyClicks(w->txtExchange, QStringLiteral("usd"));
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("usd"));
    EXPECT_TRUE(boxes.empty());

    // A fourth letter is refused silently.
    QTest::keyClicks(w->txtExchange, QStringLiteral("x"));
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("usd"));
    EXPECT_TRUE(boxes.empty());

    // Backspace and Return are let through without a message, and Return changes nothing.
    QTest::keyClick(w->txtExchange, Qt::Key_Backspace);
    QTest::keyClick(w->txtExchange, Qt::Key_Return);
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("us"));
    EXPECT_TRUE(boxes.empty());

    // Digits, blanks, Arabic letters and Escape each bring the message and change nothing.
    QTest::keyClicks(w->txtExchange, QStringLiteral("1"));
    QTest::keyClicks(w->txtExchange, QStringLiteral(" "));
    typeText(w->txtExchange, QStringLiteral("د"));
    QTest::keyClick(w->txtExchange, Qt::Key_Escape);
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("us"));
    // One LettersOnly box for each refused key (the digit, the blank, the Arabic letter and
    // Escape), each with OK only.
    ASSERT_EQ(boxes.size(), 4u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, LettersOnly);
        EXPECT_EQ(b.style, int(platform::vbOKOnly));
    }
}

TEST_F(WeightsWindow, ChoiceReplacesATypedCodeAndTypingEditsAChosenOne)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    w->ComExchange->setListIndex(w->ComExchange->findText(QStringLiteral("دينار كويتي")));
    w->txtExchange->setFocus();
    // end(false) moves the cursor to the end without selecting, so Backspace removes the last
    // letter: KWD becomes KW, then KWx.
    w->txtExchange->end(false);
    QTest::keyClick(w->txtExchange, Qt::Key_Backspace);
    QTest::keyClicks(w->txtExchange, QStringLiteral("x"));
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("KWx"));
    // A new choice replaces the edited code as a whole.
    w->ComExchange->setListIndex(w->ComExchange->findText(QStringLiteral("روبيه هنديـه")));
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("INR"));
}

// Leaving the chooser is no choice, though the name it shows is one of its items: the typed code stays.
TEST_F(WeightsWindow, PassingThroughTheChooserKeepsATypedCode)
{
    RegEdit::WriteSetting(frmKafarat::exchangeSettingPath(), QStringLiteral("دينار كويتي"));
    frmKafarat* w = open();
    choose(w->List1, NisabGold2);
    // The window is activated so that the clicks below move the focus.
    w->activateWindow();
    QTest::mouseClick(w->txtExchange, Qt::LeftButton);
    // Selected first so that the typed letters replace the restored KWD.
    w->txtExchange->selectAll();
    QTest::keyClicks(w->txtExchange, QStringLiteral("usd"));
    ASSERT_EQ(w->txtExchange->Text(), QStringLiteral("usd"));
    // Clicking into the chooser's text and then into the price box passes the focus through the
    // chooser without making a choice.
    QTest::mouseClick(w->ComExchange->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(w->ComExchange->hasFocus());
    QTest::mouseClick(w->txtWrit, Qt::LeftButton);
    ASSERT_TRUE(w->txtWrit->hasFocus());
    QTest::keyClicks(w->txtWrit, QStringLiteral("8"));
    // Enter calculates with the typed code, so the result starts with "usd ", while the chooser
    // still shows the stored name.
    QTest::keyClick(w->txtWrit, Qt::Key_Return);
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("usd"));
    EXPECT_TRUE(w->txtPrice->Text().startsWith(QStringLiteral("usd "))) << w->txtPrice->Text().toStdString();
    EXPECT_EQ(w->ComExchange->Text(), QStringLiteral("دينار كويتي"));

    // The arrow keys still choose, as the list's popup does.
    w->ComExchange->setFocus();
    QTest::keyClick(w->ComExchange, Qt::Key_Down);
    // Down moves to another item, and the code box takes that item's code as findCurrency gives
    // it.
    EXPECT_EQ(w->txtExchange->Text(), measures::findCurrency(w->ComExchange->Text())->Code);
}

TEST_F(WeightsWindow, PastedCodeIsNotFilteredButCut)
{
    frmKafarat* w = open();
    w->txtExchange->setFocus();
    w->txtExchange->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1€x9"));
    // Pasting skips the letter filter and raises no message, but only the first three characters
    // stay.
    QTest::keyClick(w->txtExchange, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("1€x"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WeightsWindow, TypingIntoTheCurrencyChooserChangesNothing)
{
    // A stored name opens the chooser on that name and the code box on its code.
    RegEdit::WriteSetting(frmKafarat::exchangeSettingPath(), QStringLiteral("ريال عماني"));
    frmKafarat* w = open();
    w->ComExchange->setFocus();
    // Letters, blanks, an Arabic letter and Backspace typed into the chooser's text change neither
    // the shown name nor the code, and no message appears.
    QTest::keyClicks(w->ComExchange->lineEdit(), QStringLiteral("abc "));
    typeText(w->ComExchange->lineEdit(), QStringLiteral("د"));
    QTest::keyClick(w->ComExchange->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(w->ComExchange->Text(), QStringLiteral("ريال عماني"));
    EXPECT_EQ(w->txtExchange->Text(), QStringLiteral("OMR"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WeightsWindow, TabLeavesTheCurrencyChooser)
{
    frmKafarat* w = open();
    choose(w->List1, Dinar);
    w->ComExchange->setFocus();
    ASSERT_TRUE(w->ComExchange->hasFocus());
    // Last in the tab order but for the hidden gram box: Tab goes round to the search box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(w->txtSearch->hasFocus());
    w->ComExchange->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Shift+Tab goes back to the code box; nothing was chosen on the way, so the chooser stays
    // empty.
    EXPECT_TRUE(w->txtExchange->hasFocus());
    EXPECT_EQ(w->ComExchange->Text(), QString());
}

// ---- Topic search

// A keyboard with US English and Arabic installed, counting the switches to the next layout.
class TwoLayouts : public platform::KeyboardLayouts {
public:
    // Starts on US English, so opening the window must switch once.
    uint32_t current = platform::LayoutUsEnglish;
    int nextSwitches = 0;
    // Always succeeds and reports the current id.
    bool currentLayout(uint32_t* id) override
    {
        *id = current;
        return true;
    }
    void activateNext() override
    {
        ++nextSwitches;
        // Toggles between the two ids, so repeated calls alternate between them.
        current = current == platform::LayoutUsEnglish ? 0x04010401u : platform::LayoutUsEnglish;
    }
    // With two layouts, previous and next reach the same one, so this toggles and is counted too.
    void activatePrevious() override { activateNext(); }
};

TEST_F(WeightsWindow, SearchBoxSwitchesToArabicEachTimeItGetsTheFocus)
{
    TwoLayouts keyboard;
    // Installed before opening, so the window's first focus goes through this keyboard; it is set
    // back to null at the end because the object is local to this test.
    platform::setKeyboardLayouts(&keyboard);
    frmKafarat* w = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The search box has the focus as the window opens.
    EXPECT_TRUE(w->txtSearch->hasFocus());
    // One switch on opening moves the layout off US English.
    EXPECT_EQ(keyboard.nextSwitches, 1);
    EXPECT_EQ(keyboard.current, 0x04010401u);

    // Already Arabic: getting the focus again leaves it.
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(w->txtSearch, Qt::LeftButton);
    // Focusing the search box again with the layout already switched does not switch again, so the
    // count stays at 1.
    EXPECT_EQ(keyboard.nextSwitches, 1);

    // Back on English in another control, the search box switches again when the user clicks it.
    keyboard.current = platform::LayoutUsEnglish;
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // Clicking the list does not switch the layout.
    EXPECT_EQ(keyboard.nextSwitches, 1);
    QTest::mouseClick(w->txtSearch, Qt::LeftButton);
    EXPECT_TRUE(w->txtSearch->hasFocus());
    // The second switch comes when the search box gets the focus while the layout is English.
    EXPECT_EQ(keyboard.nextSwitches, 2);
    platform::setKeyboardLayouts(nullptr);
}

TEST_F(WeightsWindow, EnterInAnEmptySearchBoxSaysNotFound)
{
    frmKafarat* w = open();
    w->txtSearch->setFocus();
    // Enter searches even with an empty box, although the button is disabled.
    QTest::keyClick(w->txtSearch, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, NotFound);
    EXPECT_EQ(boxes[0].title, platform::ProgramTitle);
    EXPECT_FALSE(w->Frame2->isVisible());
    // After the message, the focus stays in the search box.
    EXPECT_TRUE(w->txtSearch->hasFocus());
}

TEST_F(WeightsWindow, BlanksEnableTheButtonButFindNothing)
{
    frmKafarat* w = open();
    w->txtSearch->setFocus();
    QTest::keyClicks(w->txtSearch, QStringLiteral("  "));
    // Any text, blanks included, enables the button, yet blanks match no title.
    EXPECT_TRUE(w->cmdSearch->isEnabled());
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, NotFound);
    EXPECT_EQ(w->List2->ListCount(), 0);
    EXPECT_FALSE(w->Frame2->isVisible());
    w->txtSearch->clear();
    EXPECT_FALSE(w->cmdSearch->isEnabled());
}

TEST_F(WeightsWindow, SearchListsMatchingTitlesInListOrderThenAMissClearsThem)
{
    frmKafarat* w = open();
    w->txtSearch->setFocus();
    // Each Arabic letter is sent as text alone, since keyClicks has no key for it.
    for (QChar c : QStringLiteral("الرطل"))
        typeText(w->txtSearch, QString(c));
    QTest::keyClick(w->txtSearch, Qt::Key_Return);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(w->Frame2->isVisible());
    QStringList expected;
    // The expected matches are the titles that contain the word, in the topic list's order; there
    // are five.
    for (const QString& t : w->List1->Items())
        if (t.contains(QStringLiteral("الرطل")))
            expected << t;
    EXPECT_EQ(expected.size(), 5);
    EXPECT_EQ(w->List2->Items(), expected);

    // Selected so that the typed letters replace the word; the miss then empties and hides the
    // earlier results.
    w->txtSearch->selectAll();
    QTest::keyClicks(w->txtSearch, QStringLiteral("zz"));
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(w->List2->ListCount(), 0);
    EXPECT_FALSE(w->Frame2->isVisible());
}

TEST_F(WeightsWindow, SearchLooksAtTitlesOnly)
{
    frmKafarat* w = open();
    // "الحول" stands in the gold nisab's text but in no title.
    w->txtSearch->setText(QStringLiteral("الحول"));
    w->cmdSearch_Click();
    // A word found only in a topic's text, and in no title, gives the not-found box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, NotFound);
}

TEST_F(WeightsWindow, ChoosingAResultShowsTheTopicAndKeepsTheResults)
{
    frmKafarat* w = open();
    w->txtSearch->setText(QStringLiteral("زكاة"));
    w->cmdSearch_Click();
    ASSERT_TRUE(w->Frame2->isVisible());
    // Choosing a result selects the same title in the topic list, loads its 14 grams and leaves
    // the results panel open.
    choose(w->List2, NisabGold2);
    EXPECT_EQ(w->List1->Text(), NisabGold2);
    EXPECT_EQ(w->txtgram->Text(), QStringLiteral("14"));
    EXPECT_TRUE(w->Frame1->isVisible());
    EXPECT_TRUE(w->Frame2->isVisible());
}

TEST_F(WeightsWindow, ClickingTheResultsFrameClosesIt)
{
    frmKafarat* w = open();
    w->txtSearch->setText(QStringLiteral("كفارة"));
    w->cmdSearch_Click();
    ASSERT_TRUE(w->Frame2->isVisible());
    // The word matches 16 titles.
    EXPECT_EQ(w->List2->ListCount(), 16);
    // Below the list, inside the frame.
    QTest::mouseClick(w->Frame2, Qt::LeftButton, {}, QPoint(w->Frame2->width() / 2, w->Frame2->height() - 2));
    EXPECT_FALSE(w->Frame2->isVisible());
}

} // namespace
