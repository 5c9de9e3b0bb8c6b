/*
 * Puts text with each kind of line end on the clipboard and checks that it reads back with LF line
 * ends only, while text with no line end, spaces and Arabic included, comes back unchanged.
 */
#include "platform/Desktop.h"

#include <gtest/gtest.h>

namespace {

TEST(Clipboard, TakesLfLineEnds)
{
    struct Case {
        const char* what;
        QString put;
        QString read;
    } cases[] = {
        { "CR LF", QStringLiteral("سطر\r\nسطر\r\n"), QStringLiteral("سطر\nسطر\n") },
        { "LF", QStringLiteral("a\nb"), QStringLiteral("a\nb") },
        { "lone CR", QStringLiteral("a\rb"), QStringLiteral("a\nb") },
        { "blank line", QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\n\nb") },
        { "no line end", QStringLiteral(" verse - الآية - 1  "), QStringLiteral(" verse - الآية - 1  ") },
    };
    for (const Case& c : cases) {
        // All cases share the one expectation below, so the trace names the failing case.
        SCOPED_TRACE(c.what);
        platform::clipboardSetText(c.put);
        EXPECT_EQ(platform::clipboardText(), c.read);
    }
}

} // namespace
