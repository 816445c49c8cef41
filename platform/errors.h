// Error delivery: a failing platform operation passes its error number to the
// one program-wide handler, which decides how the program goes on.
#pragma once

enum class ErrorAction {
    Continue,   // abandon the failed operation, go on after it
    Retry,      // run the operation again from its start
    Terminate,  // end the program
};

using ErrorHandler = ErrorAction (*)(int errorNumber);

// Installed once at start-up. Without a handler, every error terminates.
void InstallErrorHandler(ErrorHandler handler);

// Called by platform operations when they fail. Returns true when the
// operation should be retried, false when it is abandoned; Terminate ends the
// program here (ProgramEnd). Once the end from a signal has begun, every
// failure is abandoned without asking the handler (platform/ending.h).
bool DeliverError(int errorNumber);

// Error numbers.
constexpr int ErrDeviceTimeout = 24;  // printer not ready
constexpr int ErrDeviceFault = 25;
constexpr int ErrOutOfPaper = 27;
constexpr int ErrFileNotFound = 53;
constexpr int ErrDiskFull = 61;
constexpr int ErrInputPastEnd = 62;
constexpr int ErrBadFileName = 64;
constexpr int ErrDeviceUnavailable = 68;
constexpr int ErrPermissionDenied = 70;
constexpr int ErrDiskNotReady = 71;
constexpr int ErrPathNotFound = 76;
