/*
 * Checks that the tests run on Qt's offscreen platform, with no display needed.
 */
#include <gtest/gtest.h>
#include <QApplication>

TEST(Smoke, ApplicationIsHeadless)
{
    EXPECT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));
}
