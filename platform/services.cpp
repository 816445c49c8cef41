// The date and the time, the monotonic clock, the current folder and the
// installed data files.
#include "platform/services.h"

#include <time.h>

#include <filesystem>
#include <system_error>

#include "platform/testing.h"

namespace {

// Each overrides its half of the clock while not empty, independently of the other.
std::string fixedDate;
std::string fixedTime;

std::string LocalTimeText(const char* format) {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[32];
    // strftime returns 0 when the result does not fit, which gives an empty text.
    size_t n = strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

}  // namespace

std::string DateText() {
    if (!fixedDate.empty()) return fixedDate;
    return LocalTimeText("%m-%d-%Y");
}

std::string TimeText() {
    if (!fixedTime.empty()) return fixedTime;
    return LocalTimeText("%H:%M:%S");
}

void SetFixedClock(const std::string& date, const std::string& time) {
    fixedDate = date;
    fixedTime = time;
}

long long MillisecondClock() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string CurrentFolder(const std::string& otherwise) {
    std::error_code error;
    // The error_code form reports a failure through error instead of throwing.
    std::string folder = std::filesystem::current_path(error).string();
    return error ? otherwise : folder;
}

std::string InstalledDataFile(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return "";
    // Two steps up from the executable: /opt/x/bin/prog gives /opt/x, below which the data folder
    // is looked up.
    const fs::path file = program.parent_path().parent_path() / KORVANE_DATA_SUBDIR / name;
    return fs::is_regular_file(file, error) ? file.string() : "";
}
