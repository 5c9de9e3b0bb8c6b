// The chooser's cities are the names of the compiled city table: the table's order is the chooser's
// and the prayer-time file's, so a row moved, renamed or dropped in the table shows here.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "occasions/CountryList.h"

TEST(CountryList, HoldsTheCitiesInTheirFixedOrderAsTheyAreSpelled)
{
    // One name a line, spelled as it stands (the few that break the "COUNTRY-City" rule included).
    const QByteArray list = testsupport::readBytes(testsupport::dataDir() + "/occasions/country_list.txt");
    const QStringList expected = QString::fromLatin1(list).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 301);
    EXPECT_EQ(occasions::CountryList(), expected);
}
