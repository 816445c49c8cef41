#include "platform/png_file.h"

#include <vector>

#include "platform/escape_codes.h"
#include "platform/files.h"
#include "platform/graphics.h"

#ifdef KORVANE_HAVE_PNG
#include <png.h>
#endif

namespace {

#ifdef KORVANE_HAVE_PNG
// libpng's output goes into memory; the platform's writer replaces the file.
void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}
void Flush(png_structp) {}
#endif

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb) {
#ifdef KORVANE_HAVE_PNG
    if (!rgb || width <= 0 || height <= 0) return false;
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, Append, Flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return ReplaceFileWhole(path, bytes) == 0;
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
        const Rgb colour = PcColour(shown);
        rgb[i * 3] = colour.R;
        rgb[i * 3 + 1] = colour.G;
        rgb[i * 3 + 2] = colour.B;
    }
    return WriteRgbPng(path, width, height, rgb.data());
}
