// The graphics screen written as a PNG picture (through libpng where the build
// has it).
#pragma once

#include <cstdint>
#include <string>

// The graphics screen as a picture of its pixels, colour 0 in the background
// colour and, on 640x200, every lit pixel white. False in text mode, without
// libpng, or when the file cannot be written; the file is replaced whole or
// not at all (platform/files.h ReplaceFileWhole).
bool WriteGraphicsPng(const std::string& path);

// A picture of width x height pixels, 3 bytes (red, green, blue) per pixel,
// row by row from the top, written as an 8-bit RGB PNG. False without libpng
// or when the file cannot be written (a partial file is removed).
bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb);
