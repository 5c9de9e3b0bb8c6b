// The biographies window: choosing a biography, what opening shows, and the texts it carries.

#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

#include "books/frmSera.h"
#include "SkinMouse.h"

namespace {

#include "SeraTextsTable.inc"

QString u(const char* s) { return QString::fromUtf8(s); }

// Indices of the biography text boxes now visible, in order; after each choice the tests expect
// exactly one.
std::vector<int> visibleBoxes(const frmSera* w)
{
    std::vector<int> shown;
    for (int i = 0; i < frmSera::BiographyCount; ++i)
        if (w->Text1[i]->isVisible())
            shown.push_back(i);
    return shown;
}

class SeraWindow : public testing::Test {
protected:
    // showWindow comes before instance(), so each test starts with a shown window.
    void SetUp() override
    {
        frmSera::showWindow();
        w = frmSera::instance();
    }
    void TearDown() override
    {
        // A test may already have closed the window through the exit label, so unload only when it
        // is loaded; settle then lets pending events run before the next test.
        if (frmSera::isLoaded())
            frmSera::instance()->Unload();
        skintest::settle();
    }
    // Clicks the choice label at a point inside it, going through the same path as a user's click
    // rather than calling a handler directly.
    void choose(int row) { skintest::click(w->choiceLabel(row), QPoint(40, 12)); }
    frmSera* w = nullptr;
};

TEST_F(SeraWindow, OpensOnTheProphetsBiographyFromItsFirstLine)
{
    EXPECT_EQ(visibleBoxes(w), std::vector<int>{0});
    EXPECT_EQ(w->Text1[0]->Text().section(QLatin1Char('\n'), 0, 0),
              u("ترجمة النبي الأكرم محمد الأمين ( صلى الله عليه وآله وسلم )"));
    // A scroll position of 0 means the box opens at its first line.
    EXPECT_EQ(w->Text1[0]->verticalScrollBar()->value(), 0);
    EXPECT_EQ(w->Label1->text(), u("سير المعصومين عليهم السلام"));
}

TEST_F(SeraWindow, EachNameShowsOnlyItsOwnBiography)
{
    // kRows maps each choice row to its label caption, the box it must show and that box's title
    // line.
    for (const BiographyRow& r : kRows) {
        SCOPED_TRACE(r.label);
        tk::Label* label = w->choiceLabel(r.row);
        ASSERT_EQ(label->text(), u(r.caption));
        choose(r.row);
        EXPECT_EQ(visibleBoxes(w), std::vector<int>{r.box});
        EXPECT_EQ(w->Text1[r.box]->Text().section(QLatin1Char('\n'), 0, 0), u(r.title));
    }
}

TEST_F(SeraWindow, ChoosingTheMahdiThenTheProphetAndTheSameAgain)
{
    choose(13);
    EXPECT_EQ(visibleBoxes(w), std::vector<int>{13});
    choose(0);
    EXPECT_EQ(visibleBoxes(w), std::vector<int>{0});
    // Choosing the biography already shown keeps it alone on view.
    choose(0);
    EXPECT_EQ(visibleBoxes(w), std::vector<int>{0});
}

TEST_F(SeraWindow, ExitLabelClosesTheWindowAndEditsAreGoneWhenReopened)
{
    choose(4);
    // The designed text is kept to prove that a reopened window restores it.
    const QString designed = w->Text1[4]->Text();
    w->Text1[4]->setPlainText(QStringLiteral("نص غيره المستخدم"));
    w->Text1[0]->setPlainText(QString());
    EXPECT_EQ(w->Label16->text(), QStringLiteral("       خروج"));
    skintest::click(w->Label16, QPoint(60, 12));
    // The exit label unloads the window rather than hiding it, so reopening rebuilds every box
    // from its designed text.
    EXPECT_FALSE(frmSera::isLoaded());
    skintest::settle();

    frmSera::showWindow();
    w = frmSera::instance();
    EXPECT_EQ(visibleBoxes(w), std::vector<int>{0}) << "the last choice is not remembered";
    EXPECT_EQ(w->Text1[4]->Text(), designed);
    EXPECT_TRUE(w->Text1[0]->Text().startsWith(u("ترجمة النبي الأكرم")));
}

TEST_F(SeraWindow, EditsLastWhileTheWindowStaysOpen)
{
    // An edit made while the box is hidden survives hiding and showing it again for as long as the
    // window stays loaded.
    w->Text1[7]->setPlainText(QStringLiteral("ملاحظة"));
    choose(7);
    choose(1);
    choose(7);
    EXPECT_EQ(w->Text1[7]->Text(), QStringLiteral("ملاحظة"));
}

// Every text: its title line, an empty line, then the sections in order, each a heading line followed by
// at least one line of content, separated by single empty lines; numbered list lines are indented by five
// blanks.
TEST(SeraTexts, EachBiographyFollowsItsBuild)
{
    frmSera::showWindow();
    frmSera* w = frmSera::instance();
    for (const BiographySections& s : kSections) {
        SCOPED_TRACE(s.box);
        const QString text = w->Text1[s.box]->Text();
        const QStringList lines = text.split(QLatin1Char('\n'));
        // At least the title line, the empty line and one more line.
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith(u("ترجمة")));
        EXPECT_EQ(lines[1], QString());

        // Splitting at blank lines gives the title block plus one block for each heading.
        const QStringList blocks = text.split(QStringLiteral("\n\n"));
        ASSERT_EQ(blocks.size(), static_cast<qsizetype>(s.headings.size()) + 1);
        EXPECT_FALSE(blocks[0].contains(QLatin1Char('\n')));
        for (size_t i = 0; i < s.headings.size(); ++i) {
            const QStringList section = blocks[i + 1].split(QLatin1Char('\n'));
            QString heading = section[0];
            // A blank after the final colon is dropped, so both "... :" and "... : " match the
            // expected heading.
            if (heading.endsWith(QStringLiteral(": ")))
                heading.chop(1);
            EXPECT_EQ(heading, u(s.headings[i]) + QLatin1Char(' ') + u(s.honorific) + QStringLiteral(" :"));
            ASSERT_GE(section.size(), 2) << "no content under " << section[0].toStdString();
            for (const QString& line : section.mid(1)) {
                EXPECT_FALSE(line.trimmed().isEmpty());
                // Only lines that begin with a blank are list lines, and those need five blanks, a
                // number, a spaced hyphen and then text.
                if (!line.isEmpty() && line[0] == QLatin1Char(' ')) {
                    static const QRegularExpression listLine(QStringLiteral("^     \\d+ - \\S"));
                    EXPECT_TRUE(listLine.match(line).hasMatch()) << line.toStdString();
                }
            }
        }
    }
    w->Unload();
    skintest::settle();
}

TEST(SeraTexts, TitlesAndLengthsMatchTheTable)
{
    frmSera::showWindow();
    frmSera* w = frmSera::instance();
    for (const BiographyRow& r : kRows) {
        SCOPED_TRACE(r.box);
        const QString text = w->Text1[r.box]->Text();
        EXPECT_EQ(text.section(QLatin1Char('\n'), 0, 0), u(r.title));
        // Length as the eight-bit text counts it, with two characters for each line end.
        const int length = static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
        // Allowed within a tenth of the table length, rounded down by integer division.
        EXPECT_NEAR(length, r.length, r.length / 10);
    }
    w->Unload();
    skintest::settle();
}

} // namespace
