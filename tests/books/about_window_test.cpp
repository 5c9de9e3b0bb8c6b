// The About window: the guide it shows and its life from opening to closing.

#include <QStringList>
#include <gtest/gtest.h>

#include "books/frmAbout.h"
#include "SkinMouse.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Each test starts with the About window opened fresh. TearDown unloads the window only if it is
// still loaded, because a test may already have closed it. It then settles so the old window is
// gone before the next test opens another.
class AboutWindow : public testing::Test {
protected:
    void SetUp() override
    {
        frmAbout::showWindow();
        w = frmAbout::instance();
    }
    void TearDown() override
    {
        if (frmAbout::isLoaded())
            frmAbout::instance()->Unload();
        skintest::settle();
    }
    frmAbout* w = nullptr;
};

TEST_F(AboutWindow, GuideOpensWithItsFixedLinesInOrder)
{
    EXPECT_EQ(w->Label1->text(), u("بسم الله الرحمن الرحيم"));
    const QStringList lines = w->Text1->Text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    // The guide starts with an empty line, so the fixed text begins at index 1.
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], u("الحمد لله رب العالمين والصلاة والسلام على محمد وآله الطاهرين وبعد:"));
    EXPECT_EQ(lines[2], u("فقد عملت هذا البرنامج وهو (برنامج تلفيرا الإصدار 2.8) للتذكير بالمناسبات والأحداث الإسلامية:"));
    EXPECT_EQ(lines[3], u("ويحتوي على:"));

    // Headings that stand at the start of their own lines, in this order.
    const char* headings[] = {
        "1- القرآن الكريم ثبتنا الله على طريقه، استعراضا وبحثا:",
        "2-  مواقيت الصلاة:",
        "3- سيرة المعصومين الأربعة عشر سلام الله عليهم",
        "4- المناسبات:",
        "5- منازل القمر:",
        "6- تحويل التاريخ الهجري إلى الميلادي والعكس:",
        "7- الأوزان والمقادير والكفارات:",
        "8- الأوقات للأشهر الميلادية والمناسبات للأشهر العربية:",
        "9- مفاتيح الجنان والصحيفة السجادية.",
        "الخيارات:",
        "1-",
        "2-",
        "3-",
        "4-",
        "ملاحظة:",
    };
    // The search starts after the four fixed lines. Each heading is looked for only after the line
    // where the previous one matched. So if heading 2 came before heading 1, `at` would run past
    // the end and the assertion names heading 2.
    int at = 4;
    for (const char* h : headings) {
        // Matching is by prefix, so a bare "1-" is satisfied by the first line after the options
        // heading that starts with "1-". This also holds when that line carries further text.
        while (at < lines.size() && !lines[at].startsWith(u(h)))
            ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << h;
        ++at;
    }
    // After the note come the closing lines.
    EXPECT_LT(at, lines.size());
}

TEST_F(AboutWindow, SearchNoteNamesBothModesAndTheExample)
{
    const QString guide = w->Text1->Text();
    for (const char* fixed : {"(نسخ الآية)", "(حفظ النتيجة)", "ملاحظة مهمة: هناك طريقتان للبحث:", "الأول: مستقل",
                              "الثاني:  جزء من غيرها", "(الشهر)", "(تحويل التاريخ)", "(الأوقات)"})
        EXPECT_TRUE(guide.contains(u(fixed))) << fixed;
    // The note comes before the two modes, which come in order.
    EXPECT_LT(guide.indexOf(u("ملاحظة مهمة")), guide.indexOf(u("الأول: مستقل")));
    // The second mode label contains two spaces, and both the contains check and the order check
    // rely on that exact text.
    EXPECT_LT(guide.indexOf(u("الأول: مستقل")), guide.indexOf(u("الثاني:  جزء من غيرها")));
}

TEST_F(AboutWindow, EditsAreGoneAfterClosingAndReopening)
{
    const QString designed = w->Text1->Text();
    w->Text1->setPlainText(QStringLiteral("تجربة"));
    // A press and release on the exit picture unloads the window. The edit made just before shows
    // whether any text survives into the next opening.
    skintest::click(w->picExit, QPoint(10, 10));
    EXPECT_FALSE(frmAbout::isLoaded());
    skintest::settle();

    // Reopening builds a new window, so its text must match the designed guide captured before the
    // edit.
    frmAbout::showWindow();
    w = frmAbout::instance();
    EXPECT_EQ(w->Text1->Text(), designed);
}

} // namespace
