#include "partreading.h"

#include "unclosedquote.h"

#include <algorithm>
#include <future>
#include <thread>

namespace virn::lsp {

namespace {

using textform::TextSpan;

// Parts read at once: a few, so that the server leaves the rest of the machine to the editor.
constexpr size_t kMostParts = 4;

} // namespace

bool onlyBlankOrComments(const QByteArray& text, qsizetype from, qsizetype to)
{
    if (from == 0 && text.startsWith("\xef\xbb\xbf"))
        from = 3;
    bool lineStart = true;
    for (qsizetype at = from; at < to; ++at) {
        const char c = text[at];
        if (c == '\n') {
            lineStart = true;
        } else if (lineStart && c != ' ' && c != '\t' && c != '\r') {
            if (c != '#')
                return false;
            lineStart = false; // the rest of the line is the comment
        }
    }
    return true;
}

namespace {

bool quietOutside(const QByteArray& text, const std::vector<TextSpan>& entries)
{
    if (!onlyBlankOrComments(text, 0, entries.front().begin) ||
        !onlyBlankOrComments(text, entries.back().end, text.size()))
        return false;
    for (size_t i = 1; i < entries.size(); ++i) {
        if (!onlyBlankOrComments(text, entries[i - 1].end, entries[i].begin))
            return false;
    }
    return true;
}

} // namespace

std::optional<PartReading> readInParts(const QByteArray& text, const std::vector<TextSpan>& entries,
                                       size_t roomsPerPart)
{
    const size_t count = entries.size();
    const size_t parts = std::min(kMostParts, count / std::max<size_t>(roomsPerPart, 1));
    if (parts < 2 || !quietOutside(text, entries) || !QByteArrayView(text).isValidUtf8())
        return std::nullopt;
    std::vector<size_t> starts; // the first entry of each part, and one past the last
    for (size_t p = 0; p <= parts; ++p)
        starts.push_back(count * p / parts);
    std::vector<textform::ReadText> reads(parts);
    auto readPart = [&](size_t p) {
        reads[p] =
            textform::readText(text, {entries[starts[p]].begin, entries[starts[p + 1] - 1].end});
    };
    std::vector<std::future<void>> running;
    for (size_t p = 1; p < parts; ++p)
        running.push_back(std::async(std::launch::async, readPart, p));
    // A quote left open reads as an error only in the whole text.
    const bool quoteOpen = textform::unclosedQuote(text, 0).opened > 0;
    readPart(0);
    for (std::future<void>& part : running)
        part.get();
    if (quoteOpen)
        return std::nullopt;

    // A room without an ID takes the next after the ID before it, which a part does not see;
    // and the IDs must rise across parts as they do within one.
    qint64 highest = 0;
    for (size_t p = 0; p < parts; ++p) {
        const textform::ReadText& read = reads[p];
        if (!read.errors.empty() || read.quest.rooms.size() != starts[p + 1] - starts[p])
            return std::nullopt;
        const qint64 first = textform::roomKey(read.quest.rooms.front());
        if (p > 0 && (read.places.front().id.size() == 0 || (highest > 0 && first <= highest)))
            return std::nullopt;
        for (const Room& room : read.quest.rooms)
            highest = std::max(highest, textform::roomKey(room));
    }

    PartReading whole;
    whole.read.quest.texts = reads.front().quest.texts;
    whole.read.quest.rooms.reserve(count);
    whole.read.places.reserve(count);
    whole.roomTexts.reserve(count);
    for (textform::ReadText& read : reads) {
        const size_t rooms = read.quest.rooms.size();
        for (Room& room : read.quest.rooms) {
            room.number = whole.read.quest.roomCount() + 1;
            whole.read.quest.rooms.push_back(std::move(room));
        }
        std::move(read.places.begin(), read.places.end(), std::back_inserter(whole.read.places));
        whole.roomTexts.insert(whole.roomTexts.end(), rooms, read.quest.texts);
        read = {};
    }
    return whole;
}

} // namespace virn::lsp
