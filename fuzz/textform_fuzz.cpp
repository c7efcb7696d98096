// Feeds arbitrary bytes to the reader of a quest's text form. A damaged text must come back as
// TextError; a text that reads must write and read back to the same rooms. Anything else (a
// crash, a hang, a sanitizer report, a changed room) is a fault.
#include "textform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    virn::Quest quest;
    try {
        quest = virn::textform::fromText(text);
    } catch (const virn::textform::TextError&) {
        return 0;
    }
    try {
        if (virn::textform::fromText(virn::textform::toText(quest)).rooms != quest.rooms)
            std::abort();
    } catch (const virn::textform::TextError&) {
        std::abort();
    }
    return 0;
}
