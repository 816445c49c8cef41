// Pictures written as PNG files: square pixels whatever the screen or the
// printer's dots, and the quarter turn of a printed page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/png_file.h"
#include "platform/testing.h"
#include "tests/png_read.h"
#include "tests/support/headless.h"

namespace {

// A picture whose pixel (x, y) holds the red value 10 y + x.
RgbPicture Numbered(int width, int height) {
    RgbPicture p;
    p.Width = width;
    p.Height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.Rgb.push_back(static_cast<uint8_t>(10 * y + x));
            p.Rgb.push_back(0);
            p.Rgb.push_back(0);
        }
    }
    return p;
}

std::vector<std::string> Rows(const RgbPicture& p) {
    std::vector<std::string> rows;
    for (int y = 0; y < p.Height; ++y) {
        std::string row;
        for (int x = 0; x < p.Width; ++x) {
            if (x) row += ' ';
            row += std::to_string(p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3]);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(SquarePixels, StretchTheLongerSideAndTurn) {
    struct Case {
        const char* Name;
        int Width, Height;
        double PixelWidth, PixelHeight;
        PictureTurn Turn;
        std::vector<std::string> Rows;
    };
    const Case cases[] = {
        {"square already", 3, 2, 1, 1, PictureTurn::None, {"0 1 2", "10 11 12"}},
        {"pixels twice as high",
         3,
         2,
         1,
         2,
         PictureTurn::None,
         {"0 1 2", "0 1 2", "10 11 12", "10 11 12"}},
        {"pixels twice as wide", 2, 2, 2, 1, PictureTurn::None, {"0 0 1 1", "10 10 11 11"}},
        // The top edge becomes the left edge, its right end at the top.
        {"turned", 3, 2, 1, 1, PictureTurn::QuarterAnticlockwise, {"2 12", "1 11", "0 10"}},
        // Turned first, then the pixels (now twice as wide) made square.
        {"turned, pixels twice as high",
         2,
         2,
         1,
         2,
         PictureTurn::QuarterAnticlockwise,
         {"1 1 11 11", "0 0 10 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const RgbPicture out =
            SquarePixels(Numbered(c.Width, c.Height), c.PixelWidth, c.PixelHeight, c.Turn);
        EXPECT_EQ(Rows(out), c.Rows);
    }
    EXPECT_EQ(SquarePixels(Numbered(2, 2), 0, 1, PictureTurn::None).Width, 0);
}

class GraphicsPngTest : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override {
        ResetGraphics();
        HeadlessStop();
    }
};

// A circle of the graphics screen (an ellipse in pixels, so that it looks
// round on the display) comes out round in the picture of both screens.
TEST_F(GraphicsPngTest, CirclesComeOutRound) {
#ifndef KORVANE_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#else
    char folder[] = "/tmp/korvane_png_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/circle.png";
    for (int mode : {EgaMode, CgaMode}) {
        SCOPED_TRACE(mode == EgaMode ? "EGA" : "CGA");
        SetColours(15, 1);
        SetScreenMode(mode);
        const int height = GraphicsHeight();
        GraphicsCircle(320, height / 2.0, 160, 15);
        ASSERT_TRUE(WriteGraphicsPng(path));
        RgbPicture picture;
        ASSERT_TRUE(ReadPng(path, picture));
        EXPECT_EQ(picture.Width, 640);
        EXPECT_EQ(picture.Height, 480);
        int left = picture.Width, right = -1, top = picture.Height, bottom = -1;
        for (int y = 0; y < picture.Height; ++y) {
            for (int x = 0; x < picture.Width; ++x) {
                const uint8_t* p = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
                if (p[0] < 200 || p[1] < 200 || p[2] < 200) continue;  // white only
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0);
        EXPECT_NEAR(right - left, 320, 2);
        EXPECT_NEAR(bottom - top, 320, 4);
        SetScreenMode(TextMode);
    }
    unlink(path.c_str());
    rmdir(folder);
#endif
}

}  // namespace
