/*
 * Estimates how building errors change a design's worst figures over the band, and draws the
 * spread as histograms. CheckTolerance first evaluates the design as it stands, then many randomly
 * disturbed copies, and then each element made slightly shorter and longer; WriteTolerancePng
 * draws from the outcome it filled. The trials are written into State.Design, so they begin from a
 * saved copy, which is put back at the end.
 */
#include "tools/build_tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/font.h"
#include "platform/png_file.h"

namespace {

double Worst(const BandFigures& figures, BandFigure figure) {
    return WorstOf(figures, figure);
}

// A standard normal draw from two uniform ones (Box-Muller), the same on
// every standard library.
double Normal(std::mt19937_64& random) {
    // Adding one keeps zero out of the logarithm, which would give an infinite draw.
    const double u1 = (static_cast<double>(random() >> 11) + 1) * (1.0 / 9007199254740993.0);
    const double u2 = static_cast<double>(random() >> 11) * (1.0 / 9007199254740992.0);
    return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

}  // namespace

// Sorts the caller's vector in place. An empty one gives the default percentiles.
Percentiles PercentilesOf(std::vector<double>& values) {
    Percentiles p;
    if (values.empty()) return p;
    std::sort(values.begin(), values.end());
    auto at = [&](double fraction) {
        // The rank may fall between two values: with 11 values the 5 % point has rank 0.5, halfway
        // between the lowest two. With a single value, above is held at index 0.
        const double rank = fraction * static_cast<double>(values.size() - 1);
        const size_t below = static_cast<size_t>(std::floor(rank));
        const size_t above = std::min(below + 1, values.size() - 1);
        const double t = rank - static_cast<double>(below);
        return values[below] + t * (values[above] - values[below]);
    };
    p.P5 = at(0.05);
    p.P50 = at(0.50);
    p.P95 = at(0.95);
    return p;
}

bool CheckTolerance(const ToleranceRun& run, ToleranceOutcome& outcome, std::string& reason) {
    outcome = ToleranceOutcome();
    const DesignRecord start = State.Design;
    if (!EvaluateBand(run.Goals, false, outcome.Nominal)) {
        reason = "the design cannot be evaluated at every band frequency (outside the model)";
        return false;
    }
    const int n = start.ElementCount;
    std::mt19937_64 random(run.Seed);
    BandFigures figures;
    outcome.Gain.reserve(run.Samples);
    outcome.FrontToBack.reserve(run.Samples);
    outcome.Swr.reserve(run.Samples);
    for (int s = 0; s < run.Samples; ++s) {
        // Errors are applied to the original each time; without this they would add up from sample
        // to sample.
        State.Design = start;
        for (int i = 1; i <= n; ++i) {
            // The sigma is in millimetres and the length in metres: a draw of 1.5 with a sigma of
            // 2 mm adds 0.003.
            State.Design.ElementLength[i] =
                static_cast<float>(start.ElementLength[i] + Normal(random) * run.LengthSigmaMm / 1000);
            State.Design.ElementSpacing[i] = static_cast<float>(
                start.ElementSpacing[i] + Normal(random) * run.PositionSigmaMm / 1000);
        }
        if (!EvaluateBand(run.Goals, false, figures)) {
            // Refused samples are counted but left out of the lists, so the percentiles describe
            // just the builds that could be evaluated.
            ++outcome.Refused;
            continue;
        }
        outcome.Gain.push_back(Worst(figures, BandFigure::Gain));
        outcome.FrontToBack.push_back(Worst(figures, BandFigure::FrontToBack));
        outcome.Swr.push_back(Worst(figures, BandFigure::Swr));
    }
    // Each element's length 1 mm shorter and longer.
    outcome.GainPerMm.assign(n + 1, 0.0);
    outcome.FrontToBackPerMm.assign(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        double gain[2] = {}, fb[2] = {};
        bool valid = true;
        for (int side = 0; side < 2; ++side) {
            State.Design = start;
            State.Design.ElementLength[i] =
                static_cast<float>(start.ElementLength[i] + (side == 0 ? -0.001 : 0.001));
            // The call stands before the && so that it runs for the second side even when the
            // first was refused.
            valid = EvaluateBand(run.Goals, false, figures) && valid;
            gain[side] = Worst(figures, BandFigure::Gain);
            fb[side] = Worst(figures, BandFigure::FrontToBack);
        }
        const double nan = std::nan("");
        // The two lengths are 2 mm apart, hence the half: gains of 12.00 and 12.06 give 0.03 per
        // millimetre. NaN marks an element for which either side was refused.
        outcome.GainPerMm[i] = valid ? (gain[1] - gain[0]) / 2 : nan;
        outcome.FrontToBackPerMm[i] = valid ? (fb[1] - fb[0]) / 2 : nan;
    }
    State.Design = start;
    // The figures are not read again; the call matters for what evaluation leaves in the shared
    // record, which would otherwise come from the last trial.
    EvaluateBand(run.Goals, false, figures);
    // Sorting a copy keeps the outcome's lists in sample order, so one index means the same build
    // in all three.
    std::vector<double> sorted = outcome.Gain;
    outcome.GainPercentiles = PercentilesOf(sorted);
    sorted = outcome.FrontToBack;
    outcome.FrontToBackPercentiles = PercentilesOf(sorted);
    sorted = outcome.Swr;
    outcome.SwrPercentiles = PercentilesOf(sorted);
    reason.clear();
    return true;
}

namespace {

constexpr int PictureWidth = 800;
constexpr int PictureHeight = 400;
constexpr int Bins = 40;

struct Picture {
    std::vector<uint8_t> Rgb = std::vector<uint8_t>(PictureWidth * PictureHeight * 3, 255);
    // Points outside the picture are dropped here, so Fill and Text need no checks of their own.
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= PictureWidth || y >= PictureHeight) return;
        uint8_t* p = &Rgb[(static_cast<size_t>(y) * PictureWidth + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    // Both corners are included.
    void Fill(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) Set(x, y, r, g, b);
        }
    }
    void Text(int x, int y, const std::string& text) {
        for (size_t c = 0; c < text.size(); ++c) {
            for (int row = 0; row < 14; ++row) {
                const uint8_t bits = FontRow(static_cast<unsigned char>(text[c]), row, 14);
                for (int col = 0; col < 8; ++col) {
                    // The highest bit is the leftmost pixel of the character.
                    if (bits & (0x80 >> col)) Set(x + static_cast<int>(c) * 8 + col, y + row, 0, 0, 0);
                }
            }
        }
    }
};

// One histogram in the box x0..x1, y0..y1 with its title and range.
void Histogram(Picture& picture, const std::vector<double>& values, int x0, int x1, int y0, int y1,
               const std::string& title, uint8_t r, uint8_t g, uint8_t b) {
    picture.Text(x0, y0 - 34, title);
    picture.Fill(x0, y1, x1, y1, 0, 0, 0);
    picture.Fill(x0, y0, x0, y1, 0, 0, 0);
    if (values.empty()) return;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    double low = *lowest, high = *highest;
    // Equal values would make the range zero and the division below invalid. Widened by 0.5 on
    // both sides, they land in bin 20.
    if (!(high > low)) {
        low -= 0.5;
        high += 0.5;
    }
    int counts[Bins] = {};
    for (double v : values) {
        int bin = static_cast<int>((v - low) / (high - low) * Bins);
        // The highest value computes to bin 40 and is moved into the last one, 39.
        counts[std::clamp(bin, 0, Bins - 1)]++;
    }
    const int most = *std::max_element(counts, counts + Bins);
    // A box from 30 to 380 gives 348 / 40 = 8 pixels per bin, of which the bar fills 7 and leaves
    // a gap of one.
    const int width = (x1 - x0 - 2) / Bins;
    for (int k = 0; k < Bins; ++k) {
        // Bars are scaled to the fullest bin. The integer division can give zero for a sparse bin,
        // which then shows no bar.
        const int height = most > 0 ? (y1 - y0 - 1) * counts[k] / most : 0;
        if (height > 0) {
            picture.Fill(x0 + 2 + k * width, y1 - height, x0 + k * width + width, y1 - 1, r, g, b);
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", low);
    picture.Text(x0, y1 + 6, text);
    std::snprintf(text, sizeof text, "%.2f", high);
    picture.Text(x1 - static_cast<int>(std::string(text).size()) * 8, y1 + 6, text);
}

}  // namespace

bool WriteTolerancePng(const ToleranceOutcome& outcome, const std::string& path) {
    Picture picture;
    char title[96];
    // The number in brackets counts the evaluated samples, without the refused ones.
    std::snprintf(title, sizeof title, "WORST GAIN OVER THE BAND, dBi (%zu)", outcome.Gain.size());
    Histogram(picture, outcome.Gain, 30, 380, 70, 350, title, 40, 90, 200);
    std::snprintf(title, sizeof title, "WORST F/B OVER THE BAND, dB (%zu)", outcome.FrontToBack.size());
    Histogram(picture, outcome.FrontToBack, 420, 770, 70, 350, title, 200, 70, 40);
    return WriteRgbPng(path, PictureWidth, PictureHeight, picture.Rgb.data());
}
