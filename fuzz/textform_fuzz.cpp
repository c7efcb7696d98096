// Feeds arbitrary bytes to the reader of a quest's text form. readText must read what it can
// without throwing, every place it gives inside the text and each statement inside its field's
// value; a text without errors must read the same through fromText, and write and read back to
// the same rooms. Anything else (a crash, a hang, a sanitizer report, a changed room) is a fault.
#include "textform.h"
#include "textformreader.h"
#include "textformwriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using virn::textform::TextSpan;

void requireInside(const TextSpan& span, qsizetype size)
{
    if (span.begin < 0 || span.begin > span.end || span.end > size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const virn::textform::ReadText read = virn::textform::readText(text);
    if (read.places.size() != read.quest.rooms.size())
        std::abort();
    for (const virn::textform::TextIssue& issue : read.errors)
        requireInside(issue.span, text.size());
    for (const virn::textform::RoomPlace& room : read.places) {
        requireInside(room.entry, text.size());
        requireInside(room.id, text.size());
        for (const virn::textform::FieldPlace& field : room.fields) {
            requireInside(field.key, text.size());
            requireInside(field.value, text.size());
            for (const TextSpan& statement : field.statements) {
                if (!field.value.encloses(statement))
                    std::abort();
            }
        }
    }
    for (const TextSpan& entry : virn::textform::roomEntries(text))
        requireInside(entry, text.size());

    virn::Quest quest;
    try {
        quest = virn::textform::fromText(text);
    } catch (const virn::textform::TextError&) {
        if (read.errors.empty())
            std::abort();
        return 0;
    }
    if (!read.errors.empty() || quest.rooms != read.quest.rooms)
        std::abort();
    try {
        if (virn::textform::fromText(virn::textform::toText(quest)).rooms != quest.rooms)
            std::abort();
    } catch (const virn::textform::TextError&) {
        std::abort();
    }
    return 0;
}
