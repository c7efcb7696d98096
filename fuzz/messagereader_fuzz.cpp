// Feeds arbitrary bytes, cut into arbitrary pieces, to the reader of the protocol's messages.
// Every message it gives must be a body no larger than its limit, every fault an error of the
// protocol; a crash, a hang, a sanitizer report or a body above the limit is a fault.
#include "messagereader.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr qsizetype kLimit = 4096;
    virn::lsp::MessageReader reader(kLimit);
    // The first byte says how the rest is cut into the pieces that the stream delivers.
    const size_t step = size > 0 ? 1 + data[0] % 64 : 1;
    for (size_t at = size > 0 ? 1 : 0; at < size; at += step) {
        const size_t piece = std::min(step, size - at);
        reader.feed(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(piece)));
        while (const auto frame = reader.next()) {
            if (frame->isError()) {
                if (frame->errorCode != virn::lsp::errc::kParseError &&
                    frame->errorCode != virn::lsp::errc::kInvalidRequest)
                    std::abort();
                continue;
            }
            if (frame->body.size() > kLimit)
                std::abort();
            static_cast<void>(QJsonDocument::fromJson(frame->body));
        }
    }
    return 0;
}
