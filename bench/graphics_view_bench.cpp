// What one full 640x350 frame costs on the terminal: bytes and time, as a
// sixel image and as braille cells at 80x25.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/graphics_view.h"
#include "platform/testing.h"
#include "tests/support/headless.h"

namespace {

// A busy plot: a grid, a polar pattern, circles and labels in several colours.
void DrawPlot() {
    HeadlessStart();
    SetColours(7, 1);
    SetScreenMode(EgaMode);
    for (int x = 0; x < 640; x += 40) GraphicsLine(x, 0, x, 349, 7);
    for (int y = 0; y < 350; y += 25) GraphicsLine(0, y, 639, y, 7);
    for (int r = 30; r <= 150; r += 30) GraphicsCircle(320, 175, r, 8);
    GraphicsPixel(320 + 150, 175, 14);
    for (int a = 0; a <= 360; ++a) {
        double t = a * M_PI / 180;
        double g = 150 * std::pow(std::fabs(std::cos(t)), 3) + 10;
        GraphicsLineTo(320 + g * std::cos(t), 175 - 0.729 * g * std::sin(t), 14);
    }
    GraphicsText(1, 2, "E-PLANE   GAIN 9.2 dBi   F/B 18.4 dB", 15);
    GraphicsText(25, 2, "PRINT OR CONTINUE (P/C) ?", 15);
}

void RenderBench(benchmark::State& state, GraphicsStyle style, bool utf8, ColourMode colours,
                 int rows = 25) {
    DrawPlot();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = RenderGraphics(style, rows, 80, utf8, colours);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["frame_bytes"] = static_cast<double>(bytes);
    ResetGraphics();
    HeadlessStop();
}

// At 80x25 cells of 8x16 pixels the image is 512x384.
void BM_SixelFrame(benchmark::State& state) {
    RenderBench(state, GraphicsStyle::Sixel, true, ColourMode::TrueColour);
}
// 31 rows of 16 pixels leave room for the full 640x480 image.
void BM_SixelFrame640x480(benchmark::State& state) {
    RenderBench(state, GraphicsStyle::Sixel, true, ColourMode::TrueColour, 31);
}
// The framebuffer's own 640x350 pixels as RGB, scaled by the terminal.
void BM_KittyFrame(benchmark::State& state) {
    RenderBench(state, GraphicsStyle::Kitty, true, ColourMode::TrueColour);
}
void BM_BrailleFrame80x25(benchmark::State& state) {
    RenderBench(state, GraphicsStyle::Braille, true, ColourMode::TrueColour);
}
void BM_BrailleFrame80x25Ansi16(benchmark::State& state) {
    RenderBench(state, GraphicsStyle::Braille, true, ColourMode::Ansi16);
}
void BM_AsciiFrame80x25(benchmark::State& state) {
    RenderBench(state, GraphicsStyle::Braille, false, ColourMode::Ansi16);
}

BENCHMARK(BM_SixelFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KittyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixelFrame640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrailleFrame80x25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrailleFrame80x25Ansi16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiFrame80x25)->Unit(benchmark::kMillisecond);

}  // namespace
