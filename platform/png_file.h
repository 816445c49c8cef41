// The graphics screen written as a PNG picture (through libpng where the build
// has it).
#pragma once

#include <string>

// The graphics screen as a picture of its pixels, colour 0 in the background
// colour and, on 640x200, every lit pixel white. False in text mode, without
// libpng, or when the file cannot be written; the file is replaced whole or
// not at all (platform/files.h ReplaceFileWhole).
bool WriteGraphicsPng(const std::string& path);
