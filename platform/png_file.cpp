#include "platform/png_file.h"

#include <cstdio>
#include <vector>

#include "platform/graphics.h"

#ifdef KORVANE_HAVE_PNG
#include <png.h>
#endif

namespace {

constexpr unsigned char PngPalette[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb) {
#ifdef KORVANE_HAVE_PNG
    if (!rgb || width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        std::remove(path.c_str());
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        std::remove(path.c_str());
        return false;
    }
    return true;
#else
    (void)path;
    (void)width;
    (void)height;
    (void)rgb;
    return false;
#endif
}

bool WriteGraphicsPng(const std::string& path) {
    int width = GraphicsWidth(), height = GraphicsHeight();
    const uint8_t* fb = GraphicsFramebuffer();
    if (ScreenMode() == TextMode || !fb || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    int background = GraphicsBackground() & 15;
    bool twoColour = ScreenMode() == CgaMode;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        int c = fb[i] & 15;
        int shown = c == 0 ? background : (twoColour ? 15 : c);
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = PngPalette[shown][k];
    }
    return WriteRgbPng(path, width, height, rgb.data());
}
