/*
 * Reads a text form by first running one RoomReader over the whole document. When that reader
 * stops at a damage, the reader finds the entry that holds the damage. It keeps the rooms of the
 * entries before it and reads every entry from there on by itself, so rooms after the damage still
 * come back. Entry spans come from roomEntries. The span overload reads a chosen range alone and
 * numbers its rooms from 1.
 */
#include "textformreader.h"

#include "questtable.h"
#include "roomreader.h"

#include <QStringDecoder>

#include <algorithm>

namespace virn::textform {

namespace {

qsizetype bomLength(const QByteArray& text)
{
    // The UTF-8 byte order mark is three bytes. Readers start behind it, and their offsets still
    // count it, so places stay document offsets.
    return text.startsWith("\xef\xbb\xbf") ? 3 : 0;
}

// The line (from 1) of the first byte that is not UTF-8, or 0.
int firstBadUtf8Line(const QByteArray& text)
{
    // The cheap whole-text decode comes first. Only a text with an error is split at each '\n' and
    // decoded line by line to find the line that holds it.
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

ReadText readText(const QByteArray& text)
{
    ReadText read;
    if (const int line = firstBadUtf8Line(text))
        read.errors.push_back(
            {lineSpan(text, line), QStringLiteral("текст не в кодировке UTF-8"), line});
    const std::vector<TextSpan> entries = roomEntries(text);
    // The reader gets the entry spans and the start offset of the document, so the places it
    // records are document offsets.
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
    // k is the first entry that does not end at or before the stop. For entries [0,40) and [40,90)
    // and a stop at 60, k is 1 and resumeAt is 40.
    while (k < entries.size() && entries[k].end <= whole.stoppedAt)
        ++k;
    const qsizetype resumeAt = k < entries.size() ? entries[k].begin : text.size();
    qint64 lastId = 0;
    // Rooms of the whole pass are kept only while their entry begins before resumeAt. lastId keeps
    // the last key seen, so the next reader continues its numbering.
    for (size_t r = 0; r < whole.read.quest.rooms.size(); ++r) {
        if (whole.read.places[r].entry.begin >= resumeAt)
            break;
        lastId = roomKey(whole.read.quest.rooms[r]);
        read.quest.rooms.push_back(std::move(whole.read.quest.rooms[r]));
        read.places.push_back(std::move(whole.read.places[r]));
    }
    // Line breaks are counted only from the previous entry's start, so each entry's starting line
    // is found without scanning the text again from its beginning.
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
            // Rooms from the separate readers continue the numbering after the rooms kept so far.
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
    // Clamping keeps both ends inside the text and the end no earlier than the begin, so mid() and
    // the offsets stay in range.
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
