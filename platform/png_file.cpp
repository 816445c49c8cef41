/*
 * Encodes RGB pixels as a PNG in memory and hands the finished bytes to ReplaceFileWhole, so an
 * encoding failure never reaches the destination. The screen writer first turns framebuffer
 * indexes into RGB, then uses the overload that takes pixel proportions; that one resamples
 * through SquarePixels and ends in the plain writer. Without KORVANE_HAVE_PNG the plain writer
 * returns false, and so do the other two.
 */
#include "platform/png_file.h"

#include <algorithm>
#include <cmath>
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
    // The pointer is the string given to png_set_write_fn, which must outlive the write struct.
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}
// Nothing to flush, since the output is a string in memory.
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
        // Either creation may have failed, so the info pointer is passed only when there is one to
        // free.
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so this must be set before the writing calls
    // below.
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
    // Adds the closing chunk; bytes is a complete PNG only after this call.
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

RgbPicture SquarePixels(const RgbPicture& picture, double pixelWidth, double pixelHeight,
                        PictureTurn turn) {
    RgbPicture out;
    // Negated comparisons also refuse NaN sizes. Every refusal returns an empty picture, which the
    // caller recognises by its empty Rgb.
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Rgb.size() < static_cast<size_t>(picture.Width) * picture.Height * 3 ||
        !(pixelWidth > 0) || !(pixelHeight > 0)) {
        return out;
    }
    // The turned picture: width w, height h, pixels pw x ph.
    const bool turned = turn == PictureTurn::QuarterAnticlockwise;
    const int w = turned ? picture.Height : picture.Width;
    const int h = turned ? picture.Width : picture.Height;
    const double pw = turned ? pixelHeight : pixelWidth;
    const double ph = turned ? pixelWidth : pixelHeight;
    const double unit = std::min(pw, ph);
    // The smaller side has ratio 1, so neither dimension shrinks. For 640x200 on a 4:3 display, pw
    // is 0.00625 and ph 0.015, giving 640 by 200 * 2.4 = 480.
    out.Width = std::max(1, static_cast<int>(std::lround(w * pw / unit)));
    out.Height = std::max(1, static_cast<int>(std::lround(h * ph / unit)));
    out.Rgb.resize(static_cast<size_t>(out.Width) * out.Height * 3);
    // The column mapping is the same for every output row, so it is worked out once.
    std::vector<int> columns(out.Width);
    for (int ox = 0; ox < out.Width; ++ox) {
        columns[ox] = std::min(w - 1, static_cast<int>((ox + 0.5) * w / out.Width));
    }
    for (int oy = 0; oy < out.Height; ++oy) {
        // Adding 0.5 samples at the pixel's centre. With 200 rows stretched to 480, output rows 0
        // and 1 take source row 0, and rows 2 to 4 take row 1.
        const int ty = std::min(h - 1, static_cast<int>((oy + 0.5) * h / out.Height));
        for (int ox = 0; ox < out.Width; ++ox) {
            // A 3x2 picture turned becomes 2x3, and its pixel (0, 0) comes from source (2, 0), the
            // top right corner.
            const int tx = columns[ox];
            // Turned anticlockwise: the turned pixel (tx, ty) is the source
            // pixel (width - 1 - ty, tx).
            const int sx = turned ? picture.Width - 1 - ty : tx;
            const int sy = turned ? tx : ty;
            const uint8_t* from = &picture.Rgb[(static_cast<size_t>(sy) * picture.Width + sx) * 3];
            uint8_t* to = &out.Rgb[(static_cast<size_t>(oy) * out.Width + ox) * 3];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return out;
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb,
                 double pixelWidth, double pixelHeight, PictureTurn turn) {
    if (!rgb || width <= 0 || height <= 0) return false;
    RgbPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Rgb.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
    const RgbPicture square = SquarePixels(picture, pixelWidth, pixelHeight, turn);
    if (square.Rgb.empty()) return false;
    return WriteRgbPng(path, square.Width, square.Height, square.Rgb.data());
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
        // With background 1, index 0 shows as 1; index 4 shows as 15 in CgaMode and as 4
        // otherwise.
        int shown = c == 0 ? background : (twoColour ? 15 : c);
        const Rgb colour = PcColour(shown);
        rgb[i * 3] = colour.R;
        rgb[i * 3 + 1] = colour.G;
        rgb[i * 3 + 2] = colour.B;
    }
    // Both screens fill a 4:3 display.
    return WriteRgbPng(path, width, height, rgb.data(), 4.0 / width, 3.0 / height);
}
