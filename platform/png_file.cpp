#include "platform/png_file.h"

#include <cstdio>
#include <vector>

#include "platform/escape_codes.h"
#include "platform/graphics.h"

#ifdef KORVANE_HAVE_PNG
#include <png.h>
#endif

bool WriteGraphicsPng(const std::string& path) {
#ifdef KORVANE_HAVE_PNG
    int width = GraphicsWidth(), height = GraphicsHeight();
    const uint8_t* fb = GraphicsFramebuffer();
    if (ScreenMode() == TextMode || !fb || width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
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
    int background = GraphicsBackground() & 15;
    bool twoColour = ScreenMode() == CgaMode;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int c = fb[static_cast<size_t>(y) * width + x] & 15;
            int shown = c == 0 ? background : (twoColour ? 15 : c);
            const Rgb colour = PcColour(shown);
            row[static_cast<size_t>(x) * 3] = colour.R;
            row[static_cast<size_t>(x) * 3 + 1] = colour.G;
            row[static_cast<size_t>(x) * 3 + 2] = colour.B;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
#else
    (void)path;
    return false;
#endif
}
