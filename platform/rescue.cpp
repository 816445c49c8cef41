// The rescue prepared in advance, written from a signal handler.
#include "platform/rescue.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "platform/services.h"

namespace {

RescuePrepareHook prepareHook = nullptr;
// Far enough below any monotonic clock reading that the first poll after a hook is installed runs
// at once.
long long lastPrepareMs = -1000000;
constexpr long long PreparePollIntervalMs = 100;

// The prepared rescue, twice: the one not in use is filled and then made the
// current one, so that a signal always finds a complete copy.
constexpr int RescuePaths = 3;
constexpr size_t RescuePathBytes = 4096;
constexpr size_t RescueBytes = 64 * 1024;
struct PreparedRescue {
    int PathCount = 0;
    char Target[RescuePaths][RescuePathBytes];
    char Temporary[RescuePaths][RescuePathBytes];
    char Folder[RescuePaths][RescuePathBytes];
    size_t Size = 0;
    char Bytes[RescueBytes];
};
PreparedRescue prepared[2];
// Index of the current copy in prepared, or -1 when there is none to write. The signal path reads
// it once and works from that copy.
volatile sig_atomic_t preparedSlot = -1;
// The last request, kept to recognise an unchanged one; the signal path does not touch these
// strings.
std::vector<std::string> preparedPaths;
std::string preparedBytes;

bool CopyText(char* to, size_t capacity, const std::string& text) {
    // The extra byte is the terminating null; a text that does not fit is refused rather than cut.
    if (text.size() + 1 > capacity) return false;
    std::memcpy(to, text.c_str(), text.size() + 1);
    return true;
}
}  // namespace

void PrepareRescue(const std::vector<std::string>& paths, const std::string& bytes) {
    if (bytes == preparedBytes && paths == preparedPaths) return;
    preparedBytes = bytes;
    preparedPaths = paths;
    if (bytes.empty() || bytes.size() > RescueBytes) {
        preparedSlot = -1;
        return;
    }
    // Fills the copy that is not current; from -1 this is slot 0.
    const int slot = preparedSlot == 0 ? 1 : 0;
    PreparedRescue& p = prepared[slot];
    p.PathCount = 0;
    const std::string pid = std::to_string(getpid());
    for (const std::string& path : paths) {
        if (p.PathCount == RescuePaths) break;
        const size_t cut = path.rfind('/');
        // A path without a slash gives no folder for the temporary file, so it is skipped.
        if (cut == std::string::npos) continue;
        const std::string folder = path.substr(0, cut + 1);
        const int i = p.PathCount;
        // The count advances only when all three texts fit, so a path that is too long leaves its
        // place to the next one. For "/a/b.txt" the folder is "/a/" and the temporary file lies
        // beside the target.
        if (CopyText(p.Target[i], RescuePathBytes, path) &&
            CopyText(p.Folder[i], RescuePathBytes, folder) &&
            CopyText(p.Temporary[i], RescuePathBytes, folder + ".korvane-rescue-" + pid)) {
            ++p.PathCount;
        }
    }
    std::memcpy(p.Bytes, bytes.data(), bytes.size());
    p.Size = bytes.size();
    // Assigned last, once paths, bytes and size are filled in; switching earlier would expose a
    // half-filled copy.
    preparedSlot = slot;
}

// Forgetting the last request matters: otherwise an identical one would return early from
// PrepareRescue and leave the slot at -1.
void InstallRescuePrepareHook(RescuePrepareHook hook) {
    prepareHook = hook;
    lastPrepareMs = -1000000;
    preparedSlot = -1;
    preparedPaths.clear();
    preparedBytes.clear();
}

void RefreshPreparedRescue(bool always) {
    if (prepareHook == nullptr) return;
    const long long now = MillisecondClock();
    if (!always && now - lastPrepareMs < PreparePollIntervalMs) return;
    lastPrepareMs = now;
    prepareHook();
}

const char* WritePreparedRescue() {
    // Static because the caller receives a pointer into it; a later call may overwrite the path.
    static char published[RescuePathBytes + 16];
    const int slot = preparedSlot;
    if (slot < 0) return nullptr;
    const PreparedRescue& p = prepared[slot];
    // Tries the paths in order and stops at the first that is published.
    for (int i = 0; i < p.PathCount; ++i) {
        if (PublishNewFileNow(p.Target[i], p.Temporary[i], p.Folder[i], p.Bytes, p.Size, published,
                              sizeof published) == 0)
            return published;
    }
    return nullptr;
}
