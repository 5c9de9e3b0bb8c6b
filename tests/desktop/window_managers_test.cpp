// The strip and the program's boxes under the common window managers: a panel along the top edge,
// always-on-top, the taskbar, the keys of the reminder box, and a scaled desktop.
#include "DesktopFixture.h"
#include "platform/MsgBox.h"
#include <algorithm>
#include <csignal>
#include <iterator>

namespace {

using platform::px;
using testsupport::XDesktop;
using testsupport::XWindow;

class WindowManagerTest : public DesktopTest {};

// The Hijri day key of a day with no day offset, and how many reminder boxes that day brings.
QString hijriKey(const QDate& day)
{
    using platform::DateFunctions;
    const platform::CalendarMode mode = DateFunctions::calendarMode();
    DateFunctions::setCalendar(platform::CalendarMode::Hijri);
    const QString key = DateFunctions::format(day, QStringLiteral("dd")) + u' ' + DateFunctions::format(day, QStringLiteral("mm"));
    DateFunctions::setCalendar(mode);
    return key;
}
int reminderBoxes(const QDate& day)
{
    const QString key = hijriKey(day);
    const auto& rows = occasions::OccasionTables::instance().dayOccasionTable();
    return int(std::count_if(rows.begin(), rows.end(), [&](const occasions::DayOccasionEntry& r) { return r.key == key; }));
}

class UnderWindowManager : public WindowManagerTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The strip's top edge, once it stands still at `top` (false when it settles elsewhere).
    bool stripStandsAt(int top)
    {
        return XDesktop::waitUntil([&] {
            const XWindow s = strip();
            return s && s.frame.top() == top && s.client.top() == top;
        });
    }
};

// A panel reserves the top 30 rows of the screen. The strip stands right under it from the start and
// keeps that place through unfolding, folding and always-on-top, and it has no taskbar button.
TEST_P(UnderWindowManager, StripStaysUnderATopPanelThroughFoldsAndOnTop)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    ASSERT_TRUE(desk.setTopPanel(30)) << "the window manager made no room for the panel";
    ASSERT_TRUE(startProgram()) << desk.report();
    const int top = 30;
    const int folded = strip().client.height();

    struct Step {
        const char* what;
        std::function<void()> act;
        int height;
        bool above;
    };
    const Step steps[] = {
        { "at the start", [] {}, folded, false },
        { "unfolded", [&] { clickUnfold(); }, px(2625), false },
        { "on top", [&] { clickOnTop(); }, px(2625), true },
        { "folded on top", [&] { clickFold(); }, folded, true },
        { "unfolded on top", [&] { clickUnfold(); }, px(2625), true },
        { "no longer on top", [&] { clickOnTop(); }, px(2625), false },
        { "folded", [&] { clickFold(); }, folded, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(waitStripHeight(step.height));
        // The states settle together: a change of always-on-top maps the strip anew, and its states
        // come back one by one.
        XWindow s;
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            s = strip();
            return s.hasState("_NET_WM_STATE_ABOVE") == step.above && s.hasState("_NET_WM_STATE_SKIP_TASKBAR")
                && s.hasState("_NET_WM_STATE_SKIP_PAGER");
        })) << "above: " << s.hasState("_NET_WM_STATE_ABOVE") << ", out of the taskbar: " << s.hasState("_NET_WM_STATE_SKIP_TASKBAR")
            << ", out of the pager: " << s.hasState("_NET_WM_STATE_SKIP_PAGER");
        EXPECT_TRUE(stripStandsAt(top)) << "the strip stands at y=" << strip().frame.top();
    }
}

// The reminder boxes of a day of occasions have no taskbar button either, and Enter and Escape close
// them as "اغلاق" does.
TEST_P(UnderWindowManager, RemindersHaveNoTaskbarButtonAndCloseWithEnterAndEscape)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    const QString busy = dayOffset(true);
    ASSERT_FALSE(busy.isEmpty()) << "no day of occasions within the day offset's reach of the fixed day";
    desk.setProgramClock(fixedClock());
    desk.presetSettings({ { QStringLiteral("Helal"), busy } });
    ASSERT_TRUE(desk.startProgram()) << desk.report();
    // Each box comes when the one before it is closed; the first key that closes none ends the pass.
    int closed = 0;
    for (const char* key : { "Return", "Escape", "KP_Enter", "Escape" }) {
        SCOPED_TRACE(key);
        const XWindow box = desk.waitForWindow(QStringLiteral("تلفيرا"), closed ? 2000 : testsupport::kWaitMs);
        if (!box) {
            ASSERT_GT(closed, 0) << "no reminder box came";
            break;
        }
        XWindow open;
        ASSERT_TRUE(XDesktop::waitUntil([&] {
            open = desk.window(box.id);
            return open.viewable && open.framed;
        }));
        // A manager writes the states it keeps as it takes the window on, possibly after the map.
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            open = desk.window(box.id);
            return open.hasState("_NET_WM_STATE_SKIP_TASKBAR") && open.hasState("_NET_WM_STATE_SKIP_PAGER");
        })) << "out of the taskbar: " << open.hasState("_NET_WM_STATE_SKIP_TASKBAR")
            << ", out of the pager: " << open.hasState("_NET_WM_STATE_SKIP_PAGER");
        // The keyboard goes to the box, as a click on its message gives it.
        desk.clickIn(open, QPoint(open.client.width() / 2, open.client.height() / 2));
        // A manager may hold the click until it has handed the box the keyboard; a key typed before
        // would go wherever the keyboard was.
        ASSERT_TRUE(desk.clickLanded(open.id)
                    && XDesktop::waitUntil([&] { return !desk.hasWindowManager() || desk.focusWindow() == open.id; }))
            << "the box did not take the click and the keyboard";
        desk.key(QString::fromLatin1(key));
        EXPECT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id); })) << "the box stayed open";
        ++closed;
    }
}

// Under each window manager, and without one.
class KeyboardUnderWindowManager : public UnderWindowManager {
protected:
    // The start's reminder, read and closed as a user does: a click into it, then Escape. Ends once the
    // strip shows; a failure is the test's (check HasFatalFailure()).
    void closeTheStartsReminder()
    {
        const XWindow atStart = waitForNew({}, testsupport::kWaitMs, QStringLiteral("تلفيرا"));
        ASSERT_TRUE(atStart) << "no reminder at the start";
        desk.clickIn(atStart, QPoint(atStart.client.width() / 2, atStart.client.height() / 2));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == atStart.id; })) << "the start's reminder has not the keyboard";
        desk.key(QStringLiteral("Escape"));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(atStart.id); })) << "the start's reminder stayed open";
        ASSERT_TRUE(desk.waitWhileRunning([&] { return bool(strip()); })) << desk.report();
    }

    // The fixed day and the next `count` - 1 days after it that bring one reminder box each, each of a
    // key of its own: the start's box shows that the start is over before the clock moves on, and the
    // box of each later day that the clock came to it. Fewer when the year has not so many.
    static QList<QDate> daysOfOneReminder(int count)
    {
        QList<QDate> days;
        for (QDate day = fixedClock().date(); days.size() < count && day < fixedClock().date().addDays(400); day = day.addDays(1)) {
            if (reminderBoxes(day) == 1 && (days.isEmpty() || hijriKey(days.last()) != hijriKey(day)))
                days.append(day);
        }
        return days;
    }

    // Starts the program on the fixed day, its day offset chosen so that the day brings one reminder
    // box: nothing opens after it. A failure is the test's.
    void startOnTheFixedDayWithOneReminder()
    {
        const QString oneReminder = dayOffsetWithBoxes(1);
        ASSERT_FALSE(oneReminder.isEmpty()) << "no day with one reminder within the day offset's reach of the fixed day";
        desk.setProgramClock(fixedClock());
        desk.presetSettings({ { QStringLiteral("Helal"), oneReminder } });
        ASSERT_TRUE(desk.startProgram()) << desk.report();
    }

    // Starts the program on the first of `count` days of one reminder each (daysOfOneReminder), on a
    // clock the test moves, and closes the start's reminder; `days` keeps the days after the first. A
    // failure is the test's.
    void startOnDaysOfOneReminder(int count, QList<QDate>& days)
    {
        days = daysOfOneReminder(count);
        ASSERT_EQ(days.size(), count) << "not so many days with one reminder each";
        desk.moveProgramClock(QDateTime(days.takeFirst(), QTime(10, 0)));
        desk.presetSettings({ { QStringLiteral("Helal"), QStringLiteral("0") } });
        ASSERT_TRUE(desk.startProgram()) << desk.report();
        closeTheStartsReminder();
    }

    // The clock passes midnight into `day`: its reminder box, once shown (a null window when none came;
    // the test has failed then).
    XWindow midnightInto(const QDate& day)
    {
        const QSet<unsigned long> before = ids();
        desk.moveProgramClock(QDateTime(day, QTime(0, 0, 1)));
        const XWindow box = waitForNew(before, testsupport::kWaitMs, QStringLiteral("تلفيرا"));
        EXPECT_TRUE(box) << "no reminder came at midnight";
        if (!box)
            return box;
        XWindow open;
        EXPECT_TRUE(XDesktop::waitUntil([&] {
            open = desk.window(box.id);
            return open.viewable && (open.framed || !desk.hasWindowManager());
        })) << "the reminder did not show";
        return open.viewable ? open : XWindow {};
    }

    // Ticks "دائما في الأعلى" on the unfolded strip; ends once the strip stays on top (a failure is the
    // test's).
    void keepStripOnTop()
    {
        if (strip().client.height() != px(2625))
            clickUnfold();
        ASSERT_TRUE(waitStripHeight(px(2625))) << "the strip did not unfold";
        clickOnTop();
        // The strip maps anew (on a bare server too, Qt writes the state for a manager to come).
        ASSERT_TRUE(XDesktop::waitUntil([&] { return strip().hasState("_NET_WM_STATE_ABOVE"); })) << "the strip is not kept on top";
    }
};

// Where the keyboard goes as a box or a window of the program's closes while it has the keyboard: a
// box gives it back to the window that opened it (the day's reminder at start-up, which has no owner,
// and the strip's own boxes to the strip; the weights window's box to that window, whose search field
// takes the next Enter); a window closed from its frame gives it to the strip that opened it, unless
// the window manager hands it to a window. A window the user clicks into right after a box closed
// keeps it. A box that closes while the user works in another program leaves the keyboard there.
TEST_P(KeyboardUnderWindowManager, TheKeyboardGoesBackToWhereTheUserCameFromWhenABoxOrWindowCloses)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    startOnTheFixedDayWithOneReminder();
    ASSERT_FALSE(HasFatalFailure());

    const QString daysBox = QStringLiteral("المناسبات الإسلامية");
    XWindow weights;
    unsigned long other = 0;
    // The first window titled `title` (in part) that comes after `act`.
    // When the act itself has failed (the strip did not unfold), nothing is waited for: the case ends
    // on that failure within its own wait, and not on ctest's limit after a chain of waits.
    const auto comes = [&](const std::function<void()>& act, const QString& title) {
        const QSet<unsigned long> before = ids();
        const bool failedBefore = HasFailure();
        act();
        if (!failedBefore && HasFailure())
            return XWindow {};
        return waitForNew(before, testsupport::kWaitMs, title);
    };
    const auto unfolded = [&] {
        if (strip().client.height() != px(2625))
            clickUnfold();
        EXPECT_TRUE(waitStripHeight(px(2625))) << "the strip did not unfold";
    };
    // The weights window, opened from the strip, once it has the keyboard (in its search field).
    const auto openWeights = [&] {
        const XWindow w = comes(
            [&] {
                unfolded();
                clickStrip(stripplaces::Weights);
            },
            QStringLiteral("الأوزان"));
        EXPECT_TRUE(w) << "the weights window did not open";
        if (!w)
            return w;
        EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == w.id; })) << "the weights window has not the keyboard";
        return w;
    };
    // The day's box from the strip's day button, the strip unfolded first.
    const auto daysBoxFromTheStrip = [&] {
        return comes(
            [&] {
                unfolded();
                clickToday();
            },
            daysBox);
    };
    // The weights window's search field and its search button, in its inside (twips as it lays them out).
    const QPoint weightsField(px(10252), px(307));
    const QPoint weightsSearch(px(8572), px(307));
    enum class Close { Escape, Enter, Frame, FrameWhileElsewhere, EscapeThenAClickIntoTheWeights };
    struct Case {
        const char* what;
        std::function<XWindow()> open; // the box or the window that is to close, open and under way
        bool clickIn;                  // the user clicks into it first, as it may come without the keyboard
        Close close;
        std::function<unsigned long()> gets; // the window that has the keyboard after
    };
    const auto theStrip = [&] { return strip().id; };
    const auto theWeights = [&] { return weights.id; };
    const auto theOther = [&] { return other; };
    const Case cases[] = {
        { "the reminder at start-up", [&] { return waitForNew({}, testsupport::kWaitMs, QStringLiteral("تلفيرا")); }, true,
          Close::Escape, theStrip },
        { "a click on the strip's day button", daysBoxFromTheStrip, false, Close::Escape, theStrip },
        { "Enter on the strip's button pressed before", [&] { return comes([&] { desk.key(QStringLiteral("Return")); }, daysBox); },
          false, Close::Escape, theStrip },
        { "the weights window, closed from its frame", [&] { return weights = openWeights(); }, false, Close::Frame, theStrip },
        { "the weights window's box of a word it lacks",
          [&] {
              weights = openWeights();
              return comes(
                  [&] {
                      desk.typeText(QStringLiteral("zzz"));
                      desk.key(QStringLiteral("Return"));
                  },
                  platform::ProgramTitle);
          },
          false, Close::Enter, theWeights },
        { "Enter in the weights window's search field",
          [&] { return comes([&] { desk.key(QStringLiteral("Return")); }, platform::ProgramTitle); }, false, Close::Escape,
          theWeights },
        // The box's opener is the window whose control the user used, not the one that had the keyboard
        // as the click came: the strip's box goes back to the strip from the weights window, and the
        // weights window's box to it from the strip.
        { "a box from the strip's button clicked while a window of the program has the keyboard",
          [&] {
              unfolded();
              clickAt(desk.window(weights.id), weightsField);
              EXPECT_TRUE(desk.clickLanded(weights.id)
                          && XDesktop::waitUntil([&] { return desk.focusWindow() == weights.id; }))
                  << "the weights window has not the keyboard back";
              return comes([&] { clickToday(); }, daysBox);
          },
          false, Close::Escape, theStrip },
        // The program corrects where the manager puts the keyboard for a while after a box, and a manager
        // that hands a window the keyboard on a click does so before the program sees the click.
        { "a click into the weights window right after the strip's box closed", daysBoxFromTheStrip, false,
          Close::EscapeThenAClickIntoTheWeights, theWeights },
        { "a window's box right after the user came from the strip",
          [&] {
              // A click into the strip's own background, left of the row of launchers.
              clickStripTw(1720, 1560);
              EXPECT_TRUE(waitClickLandedInStrip()) << "the strip has not the keyboard";
              // The word it lacks is still in the search field.
              return comes([&] { clickAt(desk.window(weights.id), weightsSearch); }, platform::ProgramTitle);
          },
          false, Close::Escape, theWeights },
        // Last: a manager may hand the keyboard of a closed window to another program's from now on.
        { "the strip's box, closed from another program",
          [&] {
              return comes(
                  [&] {
                      unfolded();
                      clickToday();
                  },
                  daysBox);
          },
          false, Close::FrameWhileElsewhere, theOther },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XWindow closing = c.open();
        ASSERT_TRUE(closing) << "it did not open";
        if (c.clickIn)
            desk.clickIn(closing, QPoint(closing.client.width() / 2, closing.client.height() / 2));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == closing.id; })) << "it has not the keyboard";
        switch (c.close) {
        case Close::Escape:
            desk.key(QStringLiteral("Escape"));
            break;
        case Close::Enter:
            desk.key(QStringLiteral("Return"));
            break;
        case Close::Frame:
            desk.closeWindow(closing.id);
            break;
        case Close::FrameWhileElsewhere:
            // Out of the way of the strip and the box.
            if (!other)
                other = desk.otherProgramWindow(QRect(20, 560, 240, 160), QStringLiteral("another program"));
            ASSERT_TRUE(desk.moveKeyboardTo(other));
            ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == other; })) << "the other program has not the keyboard";
            desk.closeWindow(closing.id);
            break;
        case Close::EscapeThenAClickIntoTheWeights:
            desk.key(QStringLiteral("Escape"));
            // As soon as the box is gone and the keyboard is back in the strip, while the program still
            // looks where the manager puts it.
            ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(closing.id); })) << "it stayed open";
            // The manager has granted the program's request for the strip (it grants the test's own one
            // sent after it) and the strip has the keyboard.
            ASSERT_TRUE(desk.clickLanded(strip().id) && XDesktop::waitUntil([&] { return desk.focusWindow() == strip().id; }))
                << "the strip has not the keyboard back";
            // The program reads the click only after the manager has handed the window the keyboard, as on
            // a busy machine. Not under xfwm4, where the keyboard so held still ends in the strip.
            {
                const bool hold = GetParam() != std::string("xfwm4");
                ASSERT_TRUE(!hold || desk.holdProgram(true));
                clickAt(desk.window(weights.id), weightsField);
                if (hold && desk.hasWindowManager()) {
                    EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == weights.id; }))
                        << "the manager did not hand the weights window the keyboard on the click";
                }
                ASSERT_TRUE(!hold || desk.holdProgram(false));
            }
            ASSERT_TRUE(desk.clickLanded(weights.id)) << "the weights window did not take the click";
            break;
        }
        ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(closing.id); })) << "it stayed open";
        const unsigned long wanted = c.gets();
        if (c.close == Close::FrameWhileElsewhere) {
            // Nothing is to come: once the program and the manager are done with the close.
            ASSERT_TRUE(desk.caughtUp(strip().id, other)) << desk.report();
            EXPECT_EQ(desk.focusWindow(), wanted) << "the keyboard left the other program (the strip is " << strip().id << ")";
        } else {
            EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == wanted; }))
                << "the keyboard is in " << desk.focusWindow() << ", not in " << wanted << " (the strip is " << strip().id
                << ", the weights window " << weights.id << ")";
        }
    }
}

// A reminder the clock opens at midnight while the user types in another program shows without
// taking the keyboard: the keys typed meanwhile reach that program, the box stays open, and once the
// user has clicked into the box and closed it (with "اغلاق", or with Escape after a click on its
// text), the keyboard is back in that program, not in the strip nor in the window of the program the
// user last pressed in. So also with the strip kept on top, which keeps the box above with it. Once the
// keyboard comes into the program (a script puts it into the strip), the box takes it: keys typed
// there are the box's. On the first of a month the month's list and the day's reminder come one after
// the other, both as quietly, and the keyboard goes back to that program after the second too. A
// reminder that comes while a window of the program has the keyboard takes it, and gives it back to
// that window as it closes, not to the one the user last pressed in.
TEST_P(KeyboardUnderWindowManager, AReminderTheClockOpensLeavesTheKeyboardInTheProgramTheUserTypesIn)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    // 1 Rajab 1448 in the program's calendar.
    const QDate twoReminders(2026, 12, 11);
    ASSERT_EQ(reminderBoxes(twoReminders), 2) << "the first of Rajab does not bring the month's list and a reminder";
    enum class Keyboard { InAnotherProgram, InWeightsFromTheTaskbar };
    enum class Close { CloseButton, EscapeAfterAClickOnTheText, Escape, EscapeOnceAScriptPutTheKeyboardIntoTheStrip };
    struct Row {
        const char* what;
        bool pressInReaderFirst;
        Keyboard keyboard;
        int boxes;
        Close close;
        bool stripOnTop; // ticked before the row, and kept for the rows after it
    };
    const Row rows[] = {
        // First: the weights window opens from the strip before the reader covers it.
        { "a reminder the clock opens while the weights window the user brought back from the taskbar has the keyboard, "
          "after the user last pressed in the reader",
          true, Keyboard::InWeightsFromTheTaskbar, 1, Close::Escape, false },
        { "a reminder the clock opens while another program has the keyboard", false, Keyboard::InAnotherProgram, 1,
          Close::CloseButton, false },
        { "a reminder the clock opens while another program has the keyboard, after the user last pressed in the reader", true,
          Keyboard::InAnotherProgram, 1, Close::CloseButton, false },
        // The press into the box gives it the keyboard: Escape goes to it, not to the other program.
        { "a reminder the clock opens over another program, closed with Escape after a click on its text", false,
          Keyboard::InAnotherProgram, 1, Close::EscapeAfterAClickOnTheText, false },
        { "a reminder the clock opened over another program, when a script puts the keyboard into the strip", false,
          Keyboard::InAnotherProgram, 1, Close::EscapeOnceAScriptPutTheKeyboardIntoTheStrip, false },
        { "a reminder the clock opens while another program has the keyboard, the strip kept on top", false,
          Keyboard::InAnotherProgram, 1, Close::CloseButton, true },
        { "a reminder the clock opens while another program has the keyboard, after the user last pressed in the reader, the "
          "strip kept on top",
          true, Keyboard::InAnotherProgram, 1, Close::CloseButton, true },
        // The second box comes as the first closes, before the keyboard is back in the other program.
        { "the month's list and the day's reminder the clock opens while another program has the keyboard, the strip kept on "
          "top",
          false, Keyboard::InAnotherProgram, 2, Close::CloseButton, true },
    };
    // The start's day, a day for each row of one box and one for the session's end.
    const int oneBoxRows = int(std::count_if(std::begin(rows), std::end(rows), [](const Row& row) { return row.boxes == 1; }));
    QList<QDate> days;
    startOnDaysOfOneReminder(oneBoxRows + 2, days);
    ASSERT_FALSE(HasFatalFailure());

    // Out of the way of the strip and the box, as an editor the user types in.
    const unsigned long other = desk.otherProgramWindow(QRect(20, 560, 240, 160), QStringLiteral("another program"));
    ASSERT_TRUE(other);
    XWindow reader;
    XWindow weights;
    int night = 0;
    bool onTop = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.stripOnTop && !onTop) {
            // Without a manager the reader stands over the lower part of the unfolded strip.
            if (reader && shown(reader.id)) {
                desk.closeWindow(reader.id);
                ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(reader.id); })) << "the reader stayed open";
            }
            keepStripOnTop();
            ASSERT_FALSE(HasFatalFailure());
            onTop = true;
        }
        if (row.keyboard == Keyboard::InWeightsFromTheTaskbar && !(weights && shown(weights.id))) {
            weights = openFromStrip(stripplaces::Weights);
            ASSERT_TRUE(weights) << "the weights window did not open";
        }
        if (row.pressInReaderFirst) {
            if (!(reader && shown(reader.id))) {
                reader = openFromStrip(stripplaces::Quran);
                ASSERT_TRUE(reader) << "the reader did not open";
            }
            XWindow shownReader;
            ASSERT_TRUE(XDesktop::waitUntil([&] {
                shownReader = desk.window(reader.id);
                return shownReader.viewable && (shownReader.framed || !desk.hasWindowManager());
            })) << "the reader did not show";
            desk.clickIn(shownReader, QPoint(shownReader.client.width() / 2, shownReader.client.height() / 2));
            ASSERT_TRUE(desk.clickLanded(reader.id)) << "the reader did not take the click";
        }
        unsigned long typingIn = other;
        if (row.keyboard == Keyboard::InAnotherProgram) {
            ASSERT_TRUE(desk.moveKeyboardTo(other));
        } else {
            typingIn = weights.id;
            ASSERT_TRUE(desk.activateFromTaskbar(weights.id));
        }
        ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == typingIn; })) << "the window the user types in has not the keyboard";
        const QString typedBefore = desk.typedInto(other);

        // Midnight.
        QSet<unsigned long> before = ids();
        desk.moveProgramClock(QDateTime(row.boxes == 2 ? twoReminders : days.at(night++), QTime(0, 0, 1)));
        bool keyboardLeftToTheBox = false;
        for (int n = 1; n <= row.boxes; ++n) {
            SCOPED_TRACE(testing::Message() << "box " << n << " of " << row.boxes);
            const XWindow box = waitForNew(before, testsupport::kWaitMs, QStringLiteral("تلفيرا"));
            ASSERT_TRUE(box) << "no reminder came at midnight";
            XWindow open;
            ASSERT_TRUE(XDesktop::waitUntil([&] {
                open = desk.window(box.id);
                return open.viewable && (open.framed || !desk.hasWindowManager());
            })) << "the reminder did not show";
            if (row.keyboard == Keyboard::InAnotherProgram) {
                // Once the program and the manager have done all they were to do on the box's showing.
                ASSERT_TRUE(desk.caughtUp(strip().id, other)) << desk.report();
                EXPECT_EQ(desk.focusWindow(), other) << "the reminder took the keyboard (the box is " << box.id << ")";
                desk.typeText(QStringLiteral("salam"));
                EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.typedInto(other) == typedBefore + QStringLiteral("salam").repeated(n); }))
                    << "the other program got \"" << desk.typedInto(other).mid(typedBefore.size()).toStdString() << "\"";
                ASSERT_TRUE(shown(box.id)) << "the keys closed the reminder";
            } else {
                ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == box.id; })) << "the reminder has not the keyboard";
            }

            // The user reads it and closes it.
            open = desk.window(box.id);
            before = ids();
            switch (row.close) {
            case Close::CloseButton:
                clickAt(open, QPoint(px(5452), px(4655)));
                break;
            case Close::EscapeAfterAClickOnTheText:
                desk.clickIn(open, QPoint(open.client.width() / 2, open.client.height() / 2));
                ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == box.id; }))
                    << "the click did not give the reminder the keyboard: it is in " << desk.focusWindow();
                desk.key(QStringLiteral("Escape"));
                break;
            case Close::Escape:
                desk.key(QStringLiteral("Escape"));
                break;
            case Close::EscapeOnceAScriptPutTheKeyboardIntoTheStrip:
                ASSERT_TRUE(desk.putKeyboardFromOutside(strip().id));
                EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == box.id; }))
                    << "the keyboard is in " << desk.focusWindow() << ", not in the reminder " << box.id << " (the strip is "
                    << strip().id << ")";
                desk.key(QStringLiteral("Escape"));
                keyboardLeftToTheBox = true;
                break;
            }
            ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id); })) << "the reminder stayed open";
        }
        // The script moved the keyboard into the program: the user typed no more in the other program.
        if (keyboardLeftToTheBox)
            continue;
        // The user goes on typing where they were.
        EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == typingIn; }))
            << "the keyboard is in " << desk.focusWindow() << ", not in " << typingIn << " (the other program is " << other
            << ", the strip " << strip().id << ", the reader " << reader.id << ", the weights window " << weights.id << ")";
        // And stays there once the program and the manager are done with the close.
        ASSERT_TRUE(desk.caughtUp(strip().id, other)) << desk.report();
        EXPECT_EQ(desk.focusWindow(), typingIn) << "the keyboard left " << typingIn << " after the close";
        if (weights && shown(weights.id)) {
            // Done with it: out of the way of the reader.
            desk.closeWindow(weights.id);
            ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(weights.id); })) << "the weights window stayed open";
        }
    }

    // The session ends while such a reminder stands unread over the other program: the box is no modal
    // window of Qt's then, and must hold the end back no more than one that is.
    SCOPED_TRACE("the session ends while a reminder the clock opened over another program shows");
    ASSERT_TRUE(desk.moveKeyboardTo(other));
    ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == other; })) << "the other program has not the keyboard";
    ASSERT_TRUE(midnightInto(days.at(night)));
    ASSERT_TRUE(desk.caughtUp(strip().id, other)) << desk.report();
    EXPECT_TRUE(desk.endProgramWith(SIGTERM)) << desk.report();
    EXPECT_EQ(desk.storedSetting(QStringLiteral("MyCountry")), QStringLiteral("BAHRAIN-Manama")) << "the end saved no city";
}

// Where no program has the keyboard (it is on no window, on the root window, on the window under the
// pointer over no window, or the manager keeps it in a window of its own after any of these, as openbox
// does after the first), there is nothing to take it from: a reminder the clock opens at midnight takes
// it as any box does. Escape closes it, and the keyboard goes to the strip, as after the start's
// reminder. (A manager that hands the keyboard back to the strip instead, as metacity does after the
// first, leaves the box to take it from the program, which it does as well.)
TEST_P(KeyboardUnderWindowManager, AReminderTheClockOpensWhereNoProgramHasTheKeyboardTakesIt)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    struct Row {
        const char* what;
        unsigned long keyboard;
    };
    const Row rows[] = {
        { "the keyboard on no window", XDesktop::kNoWindow },
        { "the keyboard on the root window", desk.rootWindow() },
        { "the keyboard on the window under the pointer, over no window", XDesktop::kPointerRoot },
    };
    QList<QDate> days;
    startOnDaysOfOneReminder(int(std::size(rows)) + 1, days);
    ASSERT_FALSE(HasFatalFailure());

    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625))) << "the strip did not unfold";
    int night = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The user was last in the strip: a click into its own background, left of the row of
        // launchers, which also ends the program's care for where the keyboard went after the box
        // before. Then a script takes the keyboard out of the program.
        clickStripTw(1720, 1560);
        ASSERT_TRUE(waitClickLandedInStrip()) << "the strip has not the keyboard";
        // Below the strip, where no window of anyone stands.
        ASSERT_TRUE(desk.movePointer(QPoint(1200, 700)));
        ASSERT_TRUE(desk.putKeyboardFromOutside(row.keyboard));
        const XWindow box = midnightInto(days.at(night++));
        ASSERT_TRUE(box);
        EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == box.id; }))
            << "the keyboard is in " << desk.focusWindow() << ", not in the reminder " << box.id << " (the strip is " << strip().id
            << ")";
        desk.key(QStringLiteral("Escape"));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id); })) << "Escape did not close the reminder";
        EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == strip().id; }))
            << "the keyboard is in " << desk.focusWindow() << ", not in the strip " << strip().id;
    }
}

// The notice of settings that cannot be kept comes at the clock's next tick after the change the disk
// refused, here the currency the weights window writes as it closes from its frame, with a file where
// the settings folder was. It comes from the window that has the keyboard as it shows (the reader, just
// opened), not from the one the user last pressed in (the strip, whose launcher opened the reader):
// once Escape has closed it, the keyboard is back in the reader.
TEST_P(KeyboardUnderWindowManager, TheSettingsNoticeAtATickGivesTheKeyboardBackToTheWindowThatHadIt)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    // The start's reminder shows that the start is over: a notice before it would be the start's own.
    startOnTheFixedDayWithOneReminder();
    ASSERT_FALSE(HasFatalFailure());
    closeTheStartsReminder();
    ASSERT_FALSE(HasFatalFailure());

    const XWindow weights = openFromStrip(stripplaces::Weights);
    ASSERT_TRUE(weights) << "the weights window did not open";
    const XWindow reader = openFromStrip(stripplaces::Quran);
    ASSERT_TRUE(reader) << "the reader did not open";
    ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == reader.id; })) << "the reader has not the keyboard";

    const QString folder = desk.configDir() + QStringLiteral("/talvira");
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
    testsupport::writeBytes(folder, QByteArray("not a folder"));
    const QSet<unsigned long> before = ids();
    desk.closeWindow(weights.id);
    const XWindow notice = waitForNew(before, testsupport::kWaitMs, platform::ProgramTitle);
    ASSERT_TRUE(notice) << "no notice came " << desk.report();
    ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == notice.id; })) << "the notice has not the keyboard";
    desk.key(QStringLiteral("Escape"));
    ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(notice.id); })) << "the notice stayed open";
    EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == reader.id; }))
        << "the keyboard is in " << desk.focusWindow() << ", not in the reader " << reader.id << " (the strip is " << strip().id << ")";
}

// On a day of occasions the strip's day button shows the day's reminder, a box of no window's. Clicked
// while another window of the program has the keyboard (a click into the strip has not moved it yet as
// the box opens), the box comes from the strip, and the keyboard goes back to the strip as it closes,
// whichever window of the program the manager would hand it to.
TEST_P(KeyboardUnderWindowManager, TheDaysReminderFromTheStripGivesTheKeyboardBackToTheStripOverAnotherWindow)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    QDate day = fixedClock().date();
    while (!(reminderBoxes(day) == 1 && occasions::OccasionTables::instance().isOccasionDayKey(hijriKey(day)))
           && day < fixedClock().date().addDays(400))
        day = day.addDays(1);
    ASSERT_TRUE(occasions::OccasionTables::instance().isOccasionDayKey(hijriKey(day))) << "no day of occasions with one reminder";
    desk.setProgramClock(QDateTime(day, QTime(10, 0)));
    desk.presetSettings({ { QStringLiteral("Helal"), QStringLiteral("0") } });
    ASSERT_TRUE(desk.startProgram()) << desk.report();
    closeTheStartsReminder();
    ASSERT_FALSE(HasFatalFailure());

    const int folded = strip().client.height();
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625))) << "the strip did not unfold";
    QSet<unsigned long> before = ids();
    clickStrip(stripplaces::Weights);
    const XWindow weights = waitForNew(before, testsupport::kWaitMs, QStringLiteral("الأوزان"));
    ASSERT_TRUE(weights) << "the weights window did not open";
    // The launcher folds the strip.
    ASSERT_TRUE(waitStripHeight(folded)) << "the strip did not fold";
    ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == weights.id; })) << "the weights window has not the keyboard";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (strip().client.height() != px(2625))
            clickUnfold();
        ASSERT_TRUE(waitStripHeight(px(2625))) << "the strip did not unfold";
        if (round == 2) {
            // Back into the weights window's search field first.
            clickAt(desk.window(weights.id), QPoint(px(10252), px(307)));
            ASSERT_TRUE(desk.clickLanded(weights.id) && XDesktop::waitUntil([&] { return desk.focusWindow() == weights.id; }))
                << "the weights window has not the keyboard back";
        }
        before = ids();
        clickToday();
        const XWindow box = waitForNew(before, testsupport::kWaitMs, QStringLiteral("تلفيرا"));
        ASSERT_TRUE(box) << "the day's reminder did not come";
        ASSERT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == box.id; })) << "the reminder has not the keyboard";
        desk.key(QStringLiteral("Escape"));
        ASSERT_TRUE(XDesktop::waitUntil([&] { return !shown(box.id); })) << "the reminder stayed open";
        EXPECT_TRUE(XDesktop::waitUntil([&] { return desk.focusWindow() == strip().id; }))
            << "the keyboard is in " << desk.focusWindow() << ", not in the strip " << strip().id << " (the weights window is "
            << weights.id << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, KeyboardUnderWindowManager,
                         ::testing::Values("openbox", "icewm", "fluxbox", "metacity", "xfwm4", "none"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Managers, UnderWindowManager, ::testing::Values("openbox", "icewm", "fluxbox", "metacity", "xfwm4"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// With the strip on top, the full-screen reading viewer is an ordinary window under it.
TEST_F(WindowManagerTest, ReadingViewerStaysUnderTheStripOnTop)
{
    START_DESKTOP(QSize(1280, 800));
    ASSERT_TRUE(startProgram()) << desk.report();
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    clickOnTop();
    ASSERT_TRUE(XDesktop::waitUntil([&] { return strip().hasState("_NET_WM_STATE_ABOVE"); }));
    clickStrip(stripplaces::Books);
    XWindow viewer;
    ASSERT_TRUE(XDesktop::waitUntil([&] {
        for (const XWindow& w : desk.windows()) {
            if (w.hasState("_NET_WM_STATE_MAXIMIZED_VERT") && w.viewable && w.framed)
                viewer = w;
        }
        return bool(viewer);
    })) << "the viewer did not show maximised";
    EXPECT_TRUE(XDesktop::waitUntil([&] {
        viewer = desk.window(viewer.id);
        return !viewer.hasState("_NET_WM_STATE_ABOVE") && viewer.stackIndex < strip().stackIndex;
    })) << "the viewer " << (viewer.hasState("_NET_WM_STATE_ABOVE") ? "stays on top" : "covers the strip");
}

// On a desktop scaled by 1.5 under fluxbox, the two windows with the drawn frame open smaller than the
// screen, ask for no negative base size, and the program's memory stays small.
TEST_F(WindowManagerTest, DrawnFrameWindowsOpenWithinTheScreenAtScaleOneAndAHalfUnderFluxbox)
{
    desk.setProgramEnv(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    START_DESKTOP(QSize(1280, 800), {}, QStringLiteral("fluxbox"));
    ASSERT_TRUE(startProgram()) << desk.report();
    struct Opener {
        const char* name;
        stripplaces::Place place;
    };
    // A click at the centre of one of the strip's controls, in the screen's pixels at that scale.
    const auto clickScaled = [&](const stripplaces::Place& control) {
        const QPoint centre = control.centre();
        clickAt(strip(), QPoint(px(centre.x()) * 3 / 2, px(centre.y()) * 3 / 2));
    };
    for (const Opener& o : { Opener { "About", stripplaces::About }, Opener { "biographies", stripplaces::Biographies } }) {
        SCOPED_TRACE(o.name);
        clickScaled(stripplaces::Unfold);
        ASSERT_TRUE(XDesktop::waitUntil([&] { return strip().client.height() >= px(2625) * 3 / 2 - 1; }));
        const QSet<unsigned long> before = ids();
        clickScaled(o.place);
        const XWindow w = waitForNew(before);
        ASSERT_TRUE(w) << "the window did not open";
        // A window grown without bound takes hundreds of megabytes a second.
        EXPECT_FALSE(XDesktop::waitUntil([&] { return desk.programResidentKb() > 400 * 1024; }, 1500))
            << desk.programResidentKb() << " KiB";
        // Fitted again once its frame is known.
        XWindow now = w;
        EXPECT_TRUE(standsAs(now, [](const XWindow& n) { return n.frame.width() <= 1280 && n.frame.height() <= 800; }))
            << "frame " << ::testing::PrintToString(now.frame);
        const testsupport::XSizeHints hints = desk.sizeHints(w.id);
        ASSERT_TRUE(hints.valid);
        EXPECT_FALSE(hints.hasBaseSize && (hints.baseSize.width() < 0 || hints.baseSize.height() < 0))
            << "base size " << hints.baseSize.width() << "x" << hints.baseSize.height();
        ASSERT_TRUE(hints.maxSize.isValid()) << "no largest size";
        EXPECT_LE(hints.maxSize.width(), 1280);
        EXPECT_LE(hints.maxSize.height(), 800);
    }
}

} // namespace
