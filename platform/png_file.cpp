#include "platform/png_file.h"

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/graphics.h"

#ifdef KORVANE_HAVE_PNG
#include <png.h>
#endif

namespace {

#ifdef KORVANE_HAVE_PNG
constexpr unsigned char PngPalette[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// libpng's output goes into memory; the platform's writer replaces the file.
void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}
void Flush(png_structp) {}
#endif

}  // namespace

bool WriteGraphicsPng(const std::string& path) {
#ifdef KORVANE_HAVE_PNG
    int width = GraphicsWidth(), height = GraphicsHeight();
    const uint8_t* fb = GraphicsFramebuffer();
    if (ScreenMode() == TextMode || !fb || width <= 0 || height <= 0) return false;
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, Append, Flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int background = GraphicsBackground() & 15;
    bool twoColour = ScreenMode() == CgaMode;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int c = fb[static_cast<size_t>(y) * width + x] & 15;
            int shown = c == 0 ? background : (twoColour ? 15 : c);
            for (int k = 0; k < 3; ++k) row[static_cast<size_t>(x) * 3 + k] = PngPalette[shown][k];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return ReplaceFileWhole(path, bytes) == 0;
#else
    (void)path;
    return false;
#endif
}
