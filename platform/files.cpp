#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int ChannelCount = 2;

struct Channel {
    bool Open = false;
    bool Output = false;
    int Fd = -1;
    std::string TargetPath;   // the file that the channel stands for
    std::string TempPath;     // output: where the data goes until the close
    std::string Data;         // input: the whole file
    size_t Pos = 0;
};

Channel Channels[ChannelCount + 1];

// Forgets a channel; an output channel's temporary file is removed, so the
// old file stays as it was.
void Abandon(Channel& ch) {
    if (ch.Fd >= 0) close(ch.Fd);
    if (ch.Output && !ch.TempPath.empty()) unlink(ch.TempPath.c_str());
    ch = Channel{};
}

}  // namespace

void FileCloseAll() {
    for (int i = 1; i <= ChannelCount; ++i) {
        if (Channels[i].Open) Abandon(Channels[i]);
    }
}

void ResetFiles() {
    for (int i = 1; i <= ChannelCount; ++i) Abandon(Channels[i]);
}
