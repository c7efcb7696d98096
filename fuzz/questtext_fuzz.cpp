// Feeds arbitrary bytes, as a quest file's field holds them, to the decoding of room texts that
// the authors' tools read. It must give exactly what storedText gives, as the player's store
// reads the same field; anything else (a different text, a sanitizer report) is a fault.
#include "textstore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    virn::TextStore texts;
    // Twice from one store: the second text goes behind the first.
    for (int round = 0; round < 2; ++round) {
        if (texts.fromUtf8(bytes, length) != virn::storedText(bytes, length))
            std::abort();
    }
    return 0;
}
