// The start-up's check of the display on a fresh X server, whose only client it is: closing its
// connection then would reset the server, and the toolkit's connection made during the reset is
// refused (the program failed to start now and then, saying it could not connect).
#include "platform/GraphicalSession.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#ifdef TALVIRA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A server reset clears what clients left on the root window: a mark left there by a client that
// has since gone is still there only if the server did not reset when that client left.
Display* openWithin(const QByteArray& name, int ms)
{
    Display* d = nullptr;
    testsupport::waitFor([&] { return (d = XOpenDisplay(name.constData())) != nullptr; }, ms);
    return d;
}

void leaveMark(const QByteArray& name)
{
    Display* d = openWithin(name, testsupport::kWaitMs);
    ASSERT_TRUE(d);
    const Atom mark = XInternAtom(d, "TALVIRA_TEST_MARK", False);
    const unsigned char value[] = "left";
    XChangeProperty(d, DefaultRootWindow(d), mark, XA_STRING, 8, PropModeReplace, value, 4);
    XSync(d, False);
    XCloseDisplay(d);
}

bool markIsThere(const QByteArray& name)
{
    Display* d = openWithin(name, testsupport::kWaitMs);
    if (!d)
        return false;
    const Atom mark = XInternAtom(d, "TALVIRA_TEST_MARK", True);
    bool there = false;
    if (mark != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, DefaultRootWindow(d), mark, 0, 4, False, XA_STRING, &type, &format, &count, &after, &data)
                == Success
            && data) {
            there = count == 4;
            XFree(data);
        }
    }
    XCloseDisplay(d);
    return there;
}

TEST(GraphicalSessionCheck, KeepsAFreshServerFromResettingUntilReleased)
{
    if (!testsupport::PrivateXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed";
    // No -noreset: the server resets whenever its last client leaves, as a bare X server does.
    const testsupport::PrivateXServer server({"-nolisten", "tcp", "-screen", "0", "640x480x24"});
    const QString display = server.display();
    ASSERT_FALSE(display.isEmpty()) << server.why().toStdString();
    const QByteArray name = display.toLatin1();
    const testsupport::ScopedVariable platform("QT_QPA_PLATFORM", "xcb");
    const testsupport::ScopedVariable on("DISPLAY", name);
    {
        platform::GraphicalSessionCheck check;
        EXPECT_EQ(check.missing(), QString());
        leaveMark(name);
        EXPECT_TRUE(markIsThere(name)) << "the server reset while the check was held";
        check.release();
    }
    // Released, the check is no client any more: the next client's leaving resets the server.
    leaveMark(name);
    EXPECT_FALSE(markIsThere(name)) << "the check still holds the display after its release";
}

} // namespace
#endif
