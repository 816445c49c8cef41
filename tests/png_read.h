// Reading a PNG picture back in the tests, as RGB pixels (platform/png_file.h
// RgbPicture). False without libpng or when the file cannot be read.
#pragma once

#include <string>

#include "platform/png_file.h"

#ifdef KORVANE_HAVE_PNG
#include <png.h>
#endif

inline bool ReadPng(const std::string& path, RgbPicture& picture) {
#ifdef KORVANE_HAVE_PNG
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    picture.Rgb.assign(PNG_IMAGE_SIZE(image), 0);
    const bool read = png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
#else
    (void)path;
    (void)picture;
    return false;
#endif
}
