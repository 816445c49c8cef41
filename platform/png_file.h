// The graphics screen written as a PNG picture (through libpng where the build
// has it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The graphics screen as it shows on a 4:3 display, colour 0 in the background
// colour and, on 640x200, every lit pixel white: 640x480 square pixels for
// both screens. False in text mode, without libpng, or when the file cannot
// be written; the file is replaced whole or not at all (platform/files.h
// ReplaceFileWhole).
bool WriteGraphicsPng(const std::string& path);

// A picture of RGB pixels (3 bytes each, row by row from the top).
struct RgbPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
};

// How a picture is turned before it is written: not at all, or a quarter
// turn anticlockwise (the top edge becomes the left edge; a plot printed
// across the page comes out the way it stood on the screen).
enum class PictureTurn { None, QuarterAnticlockwise };

// The picture with square pixels: each source pixel is pixelWidth wide and
// pixelHeight high (in any one unit); after the turn, the smaller of the two
// becomes the new pixel and the other side is stretched to keep the
// proportions, every new pixel taking the source pixel under its centre.
RgbPicture SquarePixels(const RgbPicture& picture, double pixelWidth, double pixelHeight,
                        PictureTurn turn);

// A picture of width x height pixels, 3 bytes (red, green, blue) per pixel,
// row by row from the top, written as an 8-bit RGB PNG. False without libpng
// or when the file cannot be written (a partial file is removed).
bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb);
// The same for a picture of pixels that are not square (SquarePixels).
bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb,
                 double pixelWidth, double pixelHeight, PictureTurn turn = PictureTurn::None);
