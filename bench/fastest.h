// The statistic every benchmark adds: with --benchmark_repetitions the fastest
// repetition is reported as "_min" too; on a busy machine it varies far less
// than the mean or the median.
#pragma once

#include <algorithm>
#include <vector>

inline double Fastest(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}
