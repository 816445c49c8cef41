// The key decoder on any bytes in any chunks: it never crashes, every key it
// delivers is one character or an extended key ("\0" and a scan code), what
// it holds back stays short, and a quiet gap resolves everything held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        Check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the chunk sizes the terminal's reads deliver,
    // and whether a quiet gap follows each chunk.
    const unsigned plan = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    KeyDecoder decoder;
    std::vector<std::string> keys;
    unsigned step = 0;
    while (left > 0) {
        const size_t chunk =
            std::min<size_t>(left, 1 + ((plan >> (step % 4)) & 7) * (step % 3 + 1));
        KeyDecoderFeed(decoder, bytes, chunk, keys);
        bytes += chunk;
        left -= chunk;
        Check(decoder.Pending.size() <= 64);
        if ((plan & 0x80) && step % 2 == 1) {
            KeyDecoderQuietGap(decoder, keys);
            Check(decoder.Pending.empty());
        }
        ++step;
    }
    KeyDecoderQuietGap(decoder, keys);
    Check(decoder.Pending.empty());
    CheckKeys(keys);
    return 0;
}
