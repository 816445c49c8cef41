// A stand-in for the program's error handler in platform tests: it records
// every error number and answers with the actions queued in Actions
// (Continue when none are left). OnError, when set, runs first (a test can
// mend the cause there before a retry).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"

inline std::vector<int> Errors;
inline std::vector<ErrorAction> Actions;
inline void (*OnError)(int) = nullptr;

inline ErrorAction Recorder(int number) {
    Errors.push_back(number);
    if (OnError) OnError(number);
    if (Actions.empty()) return ErrorAction::Continue;
    ErrorAction a = Actions.front();
    Actions.erase(Actions.begin());
    return a;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
