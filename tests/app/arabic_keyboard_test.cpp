/*
 * FakeLayouts takes the place of the system's installed keyboard layouts through
 * platform::setKeyboardLayouts, and each test feeds a code to ArabicKeyboard::SwitchKeyboard, then
 * checks where the fake's current index ended and how often it was stepped each way. The cases
 * show "a" stepping forward only from US English and "e" stepping back from any layout but US
 * English, while other codes, UK English and an empty list leave it alone. TearDown clears the
 * installed pointer, since each fake lives on a test's stack.
 */
#include "services/ArabicKeyboard.h"

#include "platform/XkbLayouts.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Identifiers the fake hands back; the tests only compare them with one another.
constexpr uint32_t US = 0x04090409u;
constexpr uint32_t ARABIC = 0x04010401u;
constexpr uint32_t UK = 0x08090809u;
constexpr uint32_t FRENCH = 0x040C040Cu;

// An installed list of layouts and the current one, stepping as the system's list does.
class FakeLayouts : public platform::KeyboardLayouts {
public:
    FakeLayouts(std::vector<uint32_t> ids, int current)
        : ids(std::move(ids))
        , current(current)
    {
    }
    bool currentLayout(uint32_t* id) override
    {
        // An empty list reports no current layout, the "no keyboard to ask" case, and nothing is
        // stepped.
        if (ids.empty())
            return false;
        *id = ids[size_t(current)];
        return true;
    }
    void activateNext() override
    {
        ++nextCalls;
        // Wraps at the end: at index 2 of 3, (2 + 1) % 3 = 0; with only US, (0 + 1) % 1 = 0, so
        // stepping lands on US again.
        current = (current + 1) % int(ids.size());
    }
    void activatePrevious() override
    {
        ++previousCalls;
        // Adding the size before the modulo keeps the index from going negative: at 0 of 2, (0 + 2
        // - 1) % 2 = 1.
        current = (current + int(ids.size()) - 1) % int(ids.size());
    }

    std::vector<uint32_t> ids;
    int current;
    int nextCalls = 0;
    int previousCalls = 0;
};

class ArabicKeyboardTest : public ::testing::Test {
protected:
    void TearDown() override { platform::setKeyboardLayouts(nullptr); }
};

TEST_F(ArabicKeyboardTest, SwitchesOnlyAwayFromOrBackToUsEnglish)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> layouts;
        int current;
        QString code;
        int currentAfter;
        int next;
        int previous;
    };
    const Case cases[] = {
        {"US, a: next", {US, ARABIC}, 0, "a", 1, 1, 0},
        {"US, A acts as a", {US, ARABIC}, 0, "A", 1, 1, 0},
        {"Arabic, a: nothing", {US, ARABIC}, 1, "a", 1, 0, 0},
        {"UK English, a: nothing", {UK, ARABIC}, 0, "a", 0, 0, 0},
        {"French, a: nothing", {US, ARABIC, FRENCH}, 2, "a", 2, 0, 0},
        {"Arabic, e: previous", {US, ARABIC}, 1, "e", 0, 0, 1},
        {"Arabic, E: previous", {US, ARABIC}, 1, "E", 0, 0, 1},
        {"French, e: previous", {ARABIC, US, FRENCH}, 2, "e", 1, 0, 1},
        {"US, e: nothing", {US, ARABIC}, 0, "e", 0, 0, 0},
        {"only US, a: next, US again", {US}, 0, "a", 0, 1, 0},
        {"x: nothing", {US, ARABIC}, 0, "x", 0, 0, 0},
        {"empty code: nothing", {US, ARABIC}, 1, "", 1, 0, 0},
        {"ar: nothing", {US, ARABIC}, 0, "ar", 0, 0, 0},
        {"en: nothing", {US, ARABIC}, 1, "en", 1, 0, 0},
        {"no keyboard to ask", {}, 0, "a", 0, 0, 0},
    };
    // A fresh fake per case keeps the call counts at zero to start.
    for (const Case& c : cases) {
        FakeLayouts layouts(c.layouts, c.current);
        platform::setKeyboardLayouts(&layouts);
        ArabicKeyboard::SwitchKeyboard(c.code);
        EXPECT_EQ(layouts.current, c.currentAfter) << c.what;
        EXPECT_EQ(layouts.nextCalls, c.next) << c.what;
        EXPECT_EQ(layouts.previousCalls, c.previous) << c.what;
    }
}

TEST_F(ArabicKeyboardTest, TwiceFromUsEnglishMovesOnce)
{
    FakeLayouts layouts({US, ARABIC, FRENCH}, 0);
    platform::setKeyboardLayouts(&layouts);
    // The second "a" finds Arabic current and does not step again, so the switch depends on the
    // current layout rather than toggling.
    ArabicKeyboard::SwitchKeyboard("a");
    ArabicKeyboard::SwitchKeyboard("a");
    EXPECT_EQ(layouts.current, 1);
    EXPECT_EQ(layouts.nextCalls, 1);
    // And "e" goes back to US English, after which a second "e" stays.
    ArabicKeyboard::SwitchKeyboard("e");
    ArabicKeyboard::SwitchKeyboard("e");
    EXPECT_EQ(layouts.current, 0);
    EXPECT_EQ(layouts.previousCalls, 1);
}

} // namespace
