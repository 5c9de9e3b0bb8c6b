// The strip's occasion behaviour driven through its controls: a new Hijri day key brings its reminder
// boxes half a second later, the date lines take the colour of the day, Today shows the day's boxes
// again or says there are none, and Month shows the current month's list.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QTest>
#include <memory>

#include "app/frmDate.h"
#include "occasions/DayReminders.h"
#include "occasions/OccasionTables.h"
#include "platform/MsgBox.h"
#include "services/MyMessage.h"

using occasions::OccasionTables;

namespace {

const QString kDayHeading = QStringLiteral("مناسبات اليوم");
const QString kNone = QStringLiteral(" لاتوجد مناسبات في هذا اليوم ");
const QColor kGreen(192, 255, 192);

QString monthKey(int m) { return QStringLiteral("01 %1").arg(m, 2, 10, QLatin1Char('0')); }

class Reminders : public ::testing::Test {
protected:
    std::unique_ptr<frmDate> strip;
    QList<MyMessage::Shown> shown;
    QList<platform::MsgBoxCall> systemBoxes;
    // Runs inside each box, as the user's time with a modal box would.
    std::function<void(const MyMessage::Shown&)> whileOpen;
    int depth = 0;
    int maxDepth = 0;

    void SetUp() override
    {
        MyMessage::setShowHandler([this](const MyMessage::Shown& s) {
            ++depth;
            maxDepth = qMax(maxDepth, depth);
            shown.append(s);
            if (whileOpen)
                whileOpen(s);
            --depth;
        });
        platform::setMsgBoxHandler([this](const platform::MsgBoxCall& c) {
            systemBoxes.append(c);
            return int(platform::vbOK);
        });
        strip = std::make_unique<frmDate>();
        // The strip's first reminder tick finds no key and shows nothing.
        ASSERT_TRUE(remindersDone());
        shown.clear();
    }

    void TearDown() override
    {
        strip.reset();
        MyMessage::setShowHandler({});
        platform::setMsgBoxHandler({});
    }

    // What a clock tick writes on a new day: the key first, then the Hijri date line.
    void newDay(const QString& key)
    {
        strip->Label3->setCaption(key);
        strip->Label4->setCaption(key.mid(3, 2));
        strip->lblDate->setCaption(QStringLiteral("  الخميس  ") + key);
    }

    QColor colour(QWidget* w) const { return w->palette().color(QPalette::Window); }

    // Waits until the reminder timer has fired and its pass has ended; at once when the timer is off,
    // since nothing can come then.
    bool remindersDone()
    {
        return QTest::qWaitFor([&] { return !strip->Timer2->Enabled() && !occasions::ReminderPass::running(); }, 5000);
    }
};

} // namespace

TEST_F(Reminders, FirstOfRajabShowsTheMonthListThenTheDayReminder)
{
    newDay(QStringLiteral("01 07"));
    EXPECT_TRUE(shown.isEmpty()) << "the reminders wait for the timer";
    ASSERT_TRUE(remindersDone());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].scrolled);
    EXPECT_EQ(shown[0].heading, QStringLiteral("مناسبات شهر رجب"));
    EXPECT_EQ(shown[0].text, OccasionTables::instance().monthOccasionText(7));
    EXPECT_FALSE(shown[1].scrolled);
    EXPECT_EQ(shown[1].heading, kDayHeading);
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("هذا اليوم ")));
    for (const MyMessage::Shown& s : shown) {
        EXPECT_EQ(s.caption, QStringLiteral("تلفيرا"));
        EXPECT_EQ(s.icon, 1);
    }
    EXPECT_EQ(colour(strip->lblDate), kGreen);
    EXPECT_EQ(colour(strip->lblDateE), kGreen);
    EXPECT_FALSE(strip->Timer2->Enabled());

    // Today on that day shows the same two boxes again, at once.
    shown.clear();
    strip->Command2->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].heading, QStringLiteral("مناسبات شهر رجب"));
    EXPECT_EQ(shown[1].heading, kDayHeading);
    EXPECT_TRUE(systemBoxes.isEmpty());
}

TEST_F(Reminders, FirstDayOfAnyOtherMonthShowsItsListOnce)
{
    for (int m = 1; m <= 12; ++m) {
        if (m == 7)
            continue;
        SCOPED_TRACE(m);
        shown.clear();
        systemBoxes.clear();
        newDay(monthKey(m));
        ASSERT_TRUE(remindersDone());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].scrolled);
        EXPECT_EQ(shown[0].heading, OccasionTables::instance().monthHeading(m));
        EXPECT_EQ(shown[0].text, OccasionTables::instance().monthOccasionText(m));
        EXPECT_EQ(colour(strip->lblDate), occasions::plainDateColour());
        EXPECT_EQ(colour(strip->lblDateE), occasions::plainDateColour());

        // Not an occasion day to the Today button; the Month button shows the same list.
        shown.clear();
        strip->Command2->click();
        EXPECT_TRUE(shown.isEmpty());
        ASSERT_EQ(systemBoxes.size(), 1);
        EXPECT_EQ(systemBoxes[0].text, kNone);
        EXPECT_EQ(systemBoxes[0].style, 0);
        EXPECT_EQ(systemBoxes[0].title, QStringLiteral("المناسبات الإسلامية"));
        strip->Command1->click();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].scrolled);
        EXPECT_EQ(shown[0].heading, OccasionTables::instance().monthHeading(m));
    }
}

TEST_F(Reminders, DayWithoutRowsShowsNothingAndTodaySaysSo)
{
    newDay(QStringLiteral("02 01"));
    ASSERT_TRUE(remindersDone());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(colour(strip->lblDate), occasions::plainDateColour());
    strip->Command2->click();
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(systemBoxes.size(), 1);
    EXPECT_EQ(systemBoxes[0].text, kNone);
    EXPECT_EQ(systemBoxes[0].title, QStringLiteral("المناسبات الإسلامية"));
}

TEST_F(Reminders, DayRowsShowTheirReminderAndTodayRepeatsIt)
{
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        { "18 12", "عيد الغدير" },
        { "17 12", "هذه الليلة عيد الغدير" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        shown.clear();
        newDay(QString::fromUtf8(c.key));
        ASSERT_TRUE(remindersDone());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(shown[0].heading, kDayHeading);
        EXPECT_FALSE(shown[0].scrolled);
        EXPECT_EQ(colour(strip->lblDate), kGreen);
        strip->Command2->click();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[1].text, shown[0].text);
    }
    // A two-line reminder keeps its line end and no end after the second line.
    shown.clear();
    newDay(QStringLiteral("07 02"));
    ASSERT_TRUE(remindersDone());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("1- ")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("\r\n2- ")));
    EXPECT_FALSE(shown[0].text.endsWith(QStringLiteral("\r\n")));
}

TEST_F(Reminders, DateLinesFollowTheKeyOfTheLine)
{
    EXPECT_EQ(colour(strip->lblDateE), QColor(Qt::white)) << "white until the Hijri line first changes";
    const struct {
        const char* key;
        bool green;
    } cases[] = {
        { "10 01", true }, { "01 07", true }, { "14 08", true }, { "15 07", true },
        { "01 01", false }, { "02 01", false }, { "01 09", false }, { "16 08", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        newDay(QString::fromUtf8(c.key));
        const QColor expected = c.green ? kGreen : occasions::plainDateColour();
        EXPECT_EQ(colour(strip->lblDate), expected);
        EXPECT_EQ(colour(strip->lblDateE), expected);
    }
    // The line decides by the key written before it; a key alone changes no colour.
    newDay(QStringLiteral("02 01"));
    strip->Label3->setCaption(QStringLiteral("18 12"));
    EXPECT_EQ(colour(strip->lblDate), occasions::plainDateColour());
}

TEST_F(Reminders, TodayFollowsTheLineButShowsTheKeyItHolds)
{
    // A day picked elsewhere writes only the key: the lines keep today's colour.
    newDay(QStringLiteral("18 12"));
    ASSERT_TRUE(remindersDone());
    shown.clear();
    strip->Label3->setCaption(QStringLiteral("13 07"));
    ASSERT_TRUE(remindersDone());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("علي بن أبي طالب")));
    EXPECT_EQ(colour(strip->lblDate), kGreen);
    shown.clear();
    strip->Command2->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("علي بن أبي طالب")));
}

TEST_F(Reminders, MonthButtonComparesTheMonthExactly)
{
    const struct {
        const char* month;
        int shows;   // month number shown, 0 for none
    } cases[] = {
        { "Label4", 0 }, { "07", 7 }, { "12", 12 }, { "01", 1 }, { "7", 0 }, { "13", 0 }, { "00", 0 }, { "", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        shown.clear();
        strip->Label4->setCaption(QString::fromUtf8(c.month));
        strip->Command1->click();
        if (c.shows == 0) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].scrolled);
        EXPECT_EQ(shown[0].heading, OccasionTables::instance().monthHeading(c.shows));
        EXPECT_EQ(shown[0].text, OccasionTables::instance().monthOccasionText(c.shows));
        EXPECT_EQ(shown[0].caption, QStringLiteral("تلفيرا"));
    }
}

TEST_F(Reminders, BeforeTheFirstTickTodayAndMonthHaveNothing)
{
    // No key yet, and the month holds its designed text.
    EXPECT_EQ(strip->Label3->Caption(), QString());
    EXPECT_EQ(strip->Label4->Caption(), QStringLiteral("Label4"));
    strip->Command1->click();
    EXPECT_TRUE(shown.isEmpty());
    strip->Command2->click();
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(systemBoxes.size(), 1);
    EXPECT_EQ(systemBoxes[0].text, kNone);
}

TEST_F(Reminders, SameKeyAgainStartsNothing)
{
    newDay(QStringLiteral("18 12"));
    ASSERT_TRUE(remindersDone());
    ASSERT_EQ(shown.size(), 1);
    newDay(QStringLiteral("18 12"));
    ASSERT_TRUE(remindersDone());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(Reminders, KeyChangedWhileABoxIsOpenGetsAPassOfItsOwn)
{
    // The user keeps the first box open past midnight: the clock writes the next key, and the timer
    // ticks while the box waits.
    bool first = true;
    whileOpen = [&](const MyMessage::Shown&) {
        if (!first)
            return;
        first = false;
        newDay(QStringLiteral("02 07"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !strip->Timer2->Enabled(); }, 5000)) << "the timer ticked";
    };
    newDay(QStringLiteral("01 07"));
    ASSERT_TRUE(remindersDone());
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(maxDepth, 1) << "no pass may start inside another's box";
    EXPECT_EQ(shown[0].heading, QStringLiteral("مناسبات شهر رجب"));
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("هذا اليوم ")));
    EXPECT_TRUE(shown[2].text.startsWith(QStringLiteral("1- ")));   // the rows of "02 07"
    EXPECT_FALSE(strip->Timer2->Enabled());
    EXPECT_FALSE(occasions::ReminderPass::running());
}

TEST_F(Reminders, StripHoldsTheTwelveMonthTexts)
{
    // The boxes keep line ends as LF; the lists they show carry CR LF again.
    for (int m = 1; m <= 12; ++m) {
        QString text = OccasionTables::instance().monthOccasionText(m);
        EXPECT_EQ(strip->txt[m - 1]->Text(), text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))) << m;
    }
}
