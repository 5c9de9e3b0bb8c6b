// The program's drawn pictures carry the device pixels of the screen: at a scale of 200 % a picture of
// 20 x 20 program pixels holds 40 x 40 pixels of its own detail, not 20 x 20 pixels enlarged.
// A scale is fixed when the application starts, so these cases run as ctest entries of their own with
// QT_SCALE_FACTOR=2 (tests/CMakeLists.txt); run without it they skip, and asked for a scale that did
// not take they fail.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>

#include "TestSupport.h"
#include "books/WindowSkin.h"
#include "books/frmAbout.h"
#include "services/MsgBoxPictures.h"
#include "services/Pictures.h"
#include "services/frmMSGBOX.h"
#include "toolkit/Canvas.h"
#include "toolkit/Controls.h"

namespace {

// A picture enlarged from its program pixels repeats each of them in a 2 x 2 block; one painted at the
// ratio has blocks whose pixels differ (edges of shapes, anti-aliasing, letters).
bool hasDetailBelowAProgramPixel(const QImage& image)
{
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
                return true;
        }
    return false;
}

void expectSharp(const QPixmap& pm, const QSize& shownSize, const std::string& what)
{
    EXPECT_EQ(pm.devicePixelRatio(), 2.0) << what;
    EXPECT_EQ(tk::logicalSize(pm), shownSize) << what;
    EXPECT_EQ(pm.size(), shownSize * 2) << what;
    EXPECT_TRUE(hasDetailBelowAProgramPixel(pm.toImage())) << what << " is only enlarged";
}

struct Drawn {
    const char* name;
    std::function<QPixmap()> draw;
    QSize size;
};

const Drawn kDrawn[] = {
    {"StripCloseMark", [] { return pictures::closeButton(QSize(13, 13)); }, QSize(13, 13)},
    {"UnfoldArrow", [] { return pictures::triangleDown(QSize(17, 16)); }, QSize(17, 16)},
    {"FoldArrow", [] { return pictures::triangleUp(QSize(17, 16)); }, QSize(17, 16)},
    {"ClearDataMark", [] { return pictures::clearDataButton(QSize(20, 20)); }, QSize(20, 20)},
    {"AboutPicture", [] { return pictures::aboutPicture(QSize(60, 33)); }, QSize(60, 33)},
    {"MessageDefaultIcon", [] { return msgboxpictures::defaultIcon(); }, QSize(53, 43)},
    {"MessageCloseButton", [] { return msgboxpictures::closeButtonFace(QSize(105, 23)); }, QSize(105, 23)},
    {"FrameCloseButton", [] { return books::skinpictures::titleButton(); }, QSize(20, 20)},
    {"FrameCloseButtonPressed", [] { return books::skinpictures::titleButton2(); }, QSize(20, 20)},
    {"FrameLeftCap", [] { return books::skinpictures::titleLeft(); }, QSize(59, 20)},
};

void PrintTo(const Drawn& d, std::ostream* os) { *os << d.name; }

class DrawnPicture : public testing::TestWithParam<Drawn> {};

TEST_P(DrawnPicture, CarriesTheDevicePixelsAtRatioTwo)
{
    REQUIRE_SCALE_TWO(qApp->devicePixelRatio());
    expectSharp(GetParam().draw(), GetParam().size, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(AtRatioTwo, DrawnPicture, testing::ValuesIn(kDrawn),
                         [](const testing::TestParamInfo<Drawn>& info) { return std::string(info.param.name); });

TEST(ShownPictureAtRatioTwo, MessageBoxIconsAndButton)
{
    REQUIRE_SCALE_TWO(qApp->devicePixelRatio());
    frmMSGBOX box;
    box.show();
    for (int i = 0; i < 12; ++i)
        expectSharp(box.Image1[i]->pixmap(), QSize(32, 32), "icon " + std::to_string(i + 1));
    expectSharp(box.Picture2->pixmap(), QSize(53, 43), "default icon");
    // The close button paints its face itself: its grab holds the device pixels.
    const QPixmap button = box.Command1->grab();
    expectSharp(button, box.Command1->size(), "close button");
}

TEST(ShownPictureAtRatioTwo, DrawnFrameOfTheAboutWindow)
{
    REQUIRE_SCALE_TWO(qApp->devicePixelRatio());
    frmAbout* about = frmAbout::showWindow();
    expectSharp(about->picExit->Picture(), about->picExit->size(), "close button");
    // The painted bar keeps the device pixels too: the star of the left cap stays sharp.
    const QPixmap bar = about->picTitle->grab(QRect(0, 0, 59, 20));
    expectSharp(bar, QSize(59, 20), "title bar");
    frmAbout::unload();
}

} // namespace
