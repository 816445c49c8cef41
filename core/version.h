// The program's version, as the build names it, and the texts that show it.
#pragma once

#ifndef KORVANE_VERSION
#error "KORVANE_VERSION is defined by the build"
#endif

constexpr const char* VersionNumber = KORVANE_VERSION;

// The banner of the main display and the polar plot.
constexpr const char* VersionBanner = " KORVANE  version " KORVANE_VERSION;

// The caption of the linear and the sweep plots.
constexpr const char* PlotCaption = "KORVANE  VER " KORVANE_VERSION " QZ5ORB ";
