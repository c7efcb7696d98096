#include "textformreader.h"

#include "questtable.h"
#include "roomreader.h"

#include <QStringDecoder>

#include <algorithm>

namespace virn::textform {

namespace {

const QStringList& roomFields()
{
    static const QStringList fields = questtable::fieldNames().mid(1);
    return fields;
}

qsizetype bomLength(const QByteArray& text)
{
    return text.startsWith("\xef\xbb\xbf") ? 3 : 0;
}

// The line (from 1) of the first byte that is not UTF-8, or 0.
int firstBadUtf8Line(const QByteArray& text)
{
    QStringDecoder whole(QStringDecoder::Utf8);
    (void)QString(whole(text));
    if (!whole.hasError())
        return 0;
    int line = 1;
    for (const QByteArray& part : text.split('\n')) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)QString(decoder(part));
        if (decoder.hasError())
            return line;
        ++line;
    }
    return line;
}

} // namespace

int fieldIndex(QStringView name)
{
    for (int i = 0; i < roomFields().size(); ++i) {
        if (roomFields().at(i) == name)
            return i;
    }
    return -1;
}

QString fieldName(int index)
{
    return index >= 0 && index < roomFields().size() ? roomFields().at(index) : QString();
}

bool isScriptField(int index)
{
    return (index >= 6 && index <= 9) || index == kFieldCount - 1;
}

std::vector<TextSpan> roomEntries(const QByteArray& text)
{
    std::vector<TextSpan> entries;
    qsizetype lastContentEnd = -1; // where the last line of the open entry ends
    qsizetype at = bomLength(text);
    auto close = [&] {
        if (!entries.empty() && lastContentEnd >= 0)
            entries.back().end = lastContentEnd;
        lastContentEnd = -1;
    };
    while (at < text.size()) {
        qsizetype eol = text.indexOf('\n', at);
        const qsizetype next = eol < 0 ? text.size() : eol + 1;
        const char c = text[at];
        const bool dash =
            c == '-' && (at + 1 >= text.size() || text[at + 1] == ' ' || text[at + 1] == '\t' ||
                         text[at + 1] == '\n' || text[at + 1] == '\r');
        qsizetype first = at;
        while (first < next && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        const bool blank = first >= next || text[first] == '\n' || text[first] == '\r';
        if (dash) {
            close();
            entries.push_back({at, next});
            lastContentEnd = next;
        } else if (c != ' ' && c != '\t' && !blank && c != '#') {
            close(); // a line of its own at the top ends the entry above it
        } else if (!blank && !(c == '#') && lastContentEnd >= 0) {
            lastContentEnd = next;
        } else if (!blank && c == '#') {
            // A comment at the top belongs to what follows it.
        }
        at = next;
    }
    close();
    return entries;
}

ReadText readText(const QByteArray& text)
{
    ReadText read;
    if (const int line = firstBadUtf8Line(text))
        read.errors.push_back(
            {lineSpan(text, line), QStringLiteral("текст не в кодировке UTF-8"), line});
    const std::vector<TextSpan> entries = roomEntries(text);
    RoomReader whole(text, bomLength(text), 0, &entries);
    whole.run(text.mid(bomLength(text)));
    whole.finish();
    for (TextIssue& issue : whole.read.errors)
        read.errors.push_back(std::move(issue));
    if (whole.stoppedAt < 0) {
        read.quest = std::move(whole.read.quest);
        read.places = std::move(whole.read.places);
        return read;
    }
    // Reading stopped at a damage: the entries from the damaged one on are read one by one.
    size_t k = 0;
    while (k < entries.size() && entries[k].end <= whole.stoppedAt)
        ++k;
    const qsizetype resumeAt = k < entries.size() ? entries[k].begin : text.size();
    qint64 lastId = 0;
    for (size_t r = 0; r < whole.read.quest.rooms.size(); ++r) {
        if (whole.read.places[r].entry.begin >= resumeAt)
            break;
        lastId = roomKey(whole.read.quest.rooms[r]);
        read.quest.rooms.push_back(std::move(whole.read.quest.rooms[r]));
        read.places.push_back(std::move(whole.read.places[r]));
    }
    qsizetype counted = 0; // the lines before `counted` are `line`
    int line = 0;
    for (size_t e = k; e < entries.size(); ++e) {
        line += static_cast<int>(
            std::count(text.begin() + counted, text.begin() + entries[e].begin, '\n'));
        counted = entries[e].begin;
        RoomReader one(text, entries[e].begin, lastId, nullptr, line);
        one.run(text.mid(entries[e].begin, entries[e].size()));
        one.finishEntry(entries[e]);
        for (size_t r = 0; r < one.read.quest.rooms.size(); ++r) {
            Room& room = one.read.quest.rooms[r];
            lastId = roomKey(room);
            room.number = read.quest.roomCount() + 1;
            read.quest.rooms.push_back(std::move(room));
            read.places.push_back(std::move(one.read.places[r]));
        }
        // The damaged entry's own complaints repeat the damage already noted.
        if (e != k || !entries[e].contains(whole.stoppedAt)) {
            for (TextIssue& issue : one.read.errors)
                read.errors.push_back(std::move(issue));
        }
    }
    return read;
}

ReadText readText(const QByteArray& text, TextSpan entries)
{
    ReadText read;
    entries.begin = std::clamp<qsizetype>(entries.begin, 0, text.size());
    entries.end = std::clamp<qsizetype>(entries.end, entries.begin, text.size());
    RoomReader part(text, entries.begin, 0, nullptr);
    part.run(text.mid(entries.begin, entries.size()));
    part.finishEntry(entries);
    read.quest = std::move(part.read.quest);
    read.places = std::move(part.read.places);
    read.errors = std::move(part.read.errors);
    for (size_t r = 0; r < read.quest.rooms.size(); ++r)
        read.quest.rooms[r].number = static_cast<int>(r) + 1;
    return read;
}

} // namespace virn::textform
