/*
 * Tests keyboard-layout handling in three layers: pure mapping of XKB layout and variant names to
 * numeric ids, parsing of the NUL-separated XKB rules property, and switching groups on a live X
 * server. Without an X11 display, platform::keyboardLayouts() must still return an object whose
 * calls do nothing. The X11 cases start a private Xvfb server, set its groups with setxkbmap, and
 * read the server's own group state to check what XkbLayouts and ArabicKeyboard::SwitchKeyboard
 * changed.
 */
#include "platform/XkbLayouts.h"

#include "services/ArabicKeyboard.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "TestSupport.h"

#ifdef TALVIRA_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace {

// Layout names match regardless of case ("US"), "basic" counts as no variant, and any unmapped
// layout or variant, including empty strings, gives 0.
TEST(XkbLayouts, IdentifiersOfLayouts)
{
    struct Case {
        const char* layout;
        const char* variant;
        uint32_t id;
    };
    const Case cases[] = {
        {"us", "", 0x04090409u},
        {"US", "basic", 0x04090409u},
        {"us", "dvorak", 0u},
        {"us", "intl", 0u},
        {"ara", "", 0x04010401u},
        {"gb", "", 0x08090809u},
        {"ara", "digits", 0u},
        {"xx", "", 0u},
        {"", "", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::layoutIdFromXkb(c.layout, c.variant), c.id) << c.layout << "(" << c.variant << ")";
}

TEST(XkbLayouts, RulesNamesGiveTheLayoutOfEachGroup)
{
    // The explicit length keeps the embedded NULs, which a plain C-string constructor would stop
    // at; the third field lists layouts by comma and the fourth, a lone ",", gives two empty
    // variants.
    const QByteArray property("evdev\0pc105\0us,ara\0,\0grp:alt_shift_toggle\0", 41);
    const platform::XkbRulesNames names = platform::parseXkbRulesNames(property);
    EXPECT_EQ(names.layouts, (QStringList{"us", "ara"}));
    EXPECT_EQ(names.variants, (QStringList{"", ""}));

    const platform::XkbRulesNames one = platform::parseXkbRulesNames(QByteArray("evdev\0pc105\0ara\0digits\0\0", 25));
    EXPECT_EQ(one.layouts, QStringList{"ara"});
    EXPECT_EQ(one.variants, QStringList{"digits"});
    EXPECT_TRUE(platform::parseXkbRulesNames(QByteArray()).layouts.isEmpty());
}

TEST(XkbLayouts, WithoutAnX11DisplayThereIsNoLayoutAndNothingHappens)
{
    // The tests run on the offscreen platform, which has no X11 display.
    platform::setKeyboardLayouts(nullptr);
    // The sentinel shows that a failing currentLayout leaves its output untouched.
    uint32_t id = 0x1234;
    EXPECT_FALSE(platform::keyboardLayouts().currentLayout(&id));
    EXPECT_EQ(id, 0x1234u);
    platform::keyboardLayouts().activateNext();
    platform::keyboardLayouts().activatePrevious();
    ArabicKeyboard::SwitchKeyboard("a");
    ArabicKeyboard::SwitchKeyboard("e");
}

#ifdef TALVIRA_HAVE_X11
// A private X server with two keyboard groups, "us" and "ara", as an Arabic user's desktop has.
class XvfbKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_setxkbmap = QStandardPaths::findExecutable("setxkbmap");
        if (!testsupport::PrivateXServer::installed() || m_setxkbmap.isEmpty())
            GTEST_SKIP() << "Xvfb or setxkbmap is not installed";
        // The fixture skips the test rather than failing when Xvfb or setxkbmap is absent.
        m_server = std::make_unique<testsupport::PrivateXServer>(QStringList {"-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"});
        m_name = m_server->display();
        ASSERT_FALSE(m_name.isEmpty()) << m_server->why().toStdString();
        m_display = XOpenDisplay(m_name.toLatin1().constData());
        ASSERT_TRUE(m_display) << "cannot open " << m_name.toStdString();
    }
    void TearDown() override
    {
        // The client connection is closed before the server it talks to is stopped.
        if (m_display)
            XCloseDisplay(m_display);
        m_server.reset();
    }
    void setLayouts(const QString& layouts)
    {
        const int rc = QProcess::execute(m_setxkbmap, {"-display", m_name, "-layout", layouts});
        ASSERT_EQ(rc, 0);
        // XSync waits until the server has handled the earlier requests, so the group read
        // afterwards reflects the new layouts.
        XSync(m_display, False);
    }
    int currentGroup()
    {
        XkbStateRec state{};
        // The group is read straight from the server rather than through XkbLayouts, so it checks
        // what that class actually changed.
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        return state.group;
    }

    std::unique_ptr<testsupport::PrivateXServer> m_server;
    QString m_name;
    QString m_setxkbmap;
    Display* m_display = nullptr;
};

TEST_F(XvfbKeyboard, GroupsStandForTheInstalledLayouts)
{
    // Three groups: 0 is us, 1 is ara, 2 is fr.
    setLayouts("us,ara,fr");
    platform::XkbLayouts layouts(m_display);
    uint32_t id = 0;
    ASSERT_TRUE(layouts.currentLayout(&id));
    EXPECT_EQ(id, platform::LayoutUsEnglish);

    layouts.activateNext();
    EXPECT_EQ(currentGroup(), 1);
    ASSERT_TRUE(layouts.currentLayout(&id));
    EXPECT_EQ(id, 0x04010401u);
    layouts.activateNext();
    layouts.activateNext();
    EXPECT_EQ(currentGroup(), 0) << "the list wraps around";
    layouts.activatePrevious();
    EXPECT_EQ(currentGroup(), 2);
    ASSERT_TRUE(layouts.currentLayout(&id));
    EXPECT_EQ(id, 0x040C040Cu);

    // The switch itself, on this keyboard.
    platform::setKeyboardLayouts(&layouts);
    // Traced from group 0: "e" moves to 1, "E" back to 0, a second "e" stays at 0, "A" moves to 1
    // and "a" stays there.
    ArabicKeyboard::SwitchKeyboard("e");
    EXPECT_EQ(currentGroup(), 1);
    ArabicKeyboard::SwitchKeyboard("E");
    EXPECT_EQ(currentGroup(), 0);
    ArabicKeyboard::SwitchKeyboard("e");
    EXPECT_EQ(currentGroup(), 0);
    ArabicKeyboard::SwitchKeyboard("A");
    EXPECT_EQ(currentGroup(), 1);
    ArabicKeyboard::SwitchKeyboard("a");
    EXPECT_EQ(currentGroup(), 1);
    // The registration is cleared because `layouts` is local and its display is closed in
    // TearDown.
    platform::setKeyboardLayouts(nullptr);
}

TEST_F(XvfbKeyboard, ASingleLayoutStaysCurrent)
{
    setLayouts("us");
    platform::XkbLayouts layouts(m_display);
    layouts.activateNext();
    EXPECT_EQ(currentGroup(), 0);
    uint32_t id = 0;
    ASSERT_TRUE(layouts.currentLayout(&id));
    EXPECT_EQ(id, platform::LayoutUsEnglish);
}
#endif

} // namespace
