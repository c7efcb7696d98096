/*
 * Inserts, moves or deletes a room in a quest's text form by putting the room entries back
 * together in a new order. Each public function reads the text and refuses the edit if the text
 * has errors or the room number is out of range. It then builds an Order that gives the old room
 * now standing at each new position. apply carries that order through every room reference, ID and
 * entry. It renumbers plain references, collects changes that would alter what a script does,
 * makes IDs grow again, joins the entries between the text's untouched head and tail, and reads
 * the result back to check it.
 */
#include "roomedit.h"

#include "roomreference.h"
#include "textformreader.h"

#include <algorithm>
#include <map>
#include <optional>

namespace virn::document {

namespace {

using textform::TextSpan;

// What an edit does to the rooms: for each room after it, the room it was before (0 for a
// new one), and the room that the edit is about.
struct Order
{
    // For example, deleting room 2 of 3 gives [1, 3], and inserting after room 1 of 2 gives [1, 0,
    // 2].
    std::vector<int> oldAt; ///< oldAt[p - 1]: the room before the edit now at position p
    // When set, references inside this room are skipped, because its scripts leave with it.
    int deleted = 0;        ///< the room deleted, or 0
};

QString fieldLabel(int field)
{
    return textform::fieldName(field);
}

// Where the reference stands, given as room, field name and statement, for problem messages.
QString where(const RoomReference& ref)
{
    return QStringLiteral("комната %1, поле %2, оператор %3")
        .arg(ref.room)
        .arg(fieldLabel(ref.field))
        .arg(ref.statement);
}

// The line break the text uses: CR LF when its first line ends so.
QByteArray lineBreakOf(const QByteArray& text)
{
    // lf > 0 keeps text[lf - 1] inside the text; a text with no LF, or one that starts with an LF,
    // uses LF.
    const qsizetype lf = text.indexOf('\n');
    return lf > 0 && text[lf - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// The indentation of the fields in the text's entries, two spaces where there is none.
QByteArray fieldIndentOf(const QByteArray& text, const ReadText& read)
{
    // The first present field whose key has only spaces before it on its line sets the indent. A
    // key at column 0, or one with tabs before it, is skipped.
    for (const textform::RoomPlace& place : read.places) {
        for (const textform::FieldPlace& field : place.fields) {
            if (!field.present)
                continue;
            const qsizetype lf = text.lastIndexOf('\n', field.key.begin);
            const qsizetype column = field.key.begin - (lf + 1);
            if (column > 0 && text.mid(lf + 1, column).count(' ') == column)
                return QByteArray(column, ' ');
        }
    }
    return QByteArrayLiteral("  ");
}

QByteArray newRoomText(qint64 id, const QByteArray& indent, const QByteArray& lineBreak)
{
    // An empty room: no choices or item, with all descriptions as empty strings.
    const char* const lines[] = {"capt: Новая комната",
                                 "hist: \"\"",
                                 "q1: non",
                                 "q2: non",
                                 "q3: non",
                                 "q4: non",
                                 "d1: \"\"",
                                 "d2: \"\"",
                                 "d3: \"\"",
                                 "d4: \"\"",
                                 "thing: non",
                                 "dthing: \"\""};
    // The entry starts at column 0 with its ID, and each field follows on its own line with the
    // text's indent and line break.
    QByteArray out = "- ID: " + QByteArray::number(id) + lineBreak;
    for (const char* line : lines)
        out += indent + line + lineBreak;
    return out;
}

// A refused edit leaves `text` empty; callers must check `refused` before using it.
RoomEdit refused(QStringList warnings)
{
    RoomEdit edit;
    edit.refused = true;
    edit.warnings = std::move(warnings);
    return edit;
}

// Rooms are numbered from 1 in both orders, and `after` is the room count after the edit.
RoomEdit apply(const QByteArray& text, const ReadText& read, const Order& order, bool force)
{
    const int before = read.quest.roomCount();
    const int after = static_cast<int>(order.oldAt.size());
    // newOf[old] is the new position of an old room, and it stays 0 for the deleted room. Deleting
    // 2 of 3 gives newOf[1] = 1, newOf[2] = 0 and newOf[3] = 2.
    std::vector<int> newOf(static_cast<size_t>(before) + 1, 0);
    for (int p = 1; p <= after; ++p) {
        if (const int old = order.oldAt[static_cast<size_t>(p) - 1]; old > 0)
            newOf[static_cast<size_t>(old)] = p;
    }
    // -1 marks a position the edited quest does not have, so it can be compared with a room count
    // that is too small.
    const auto oldAtPosition = [&](int p) {
        return p >= 1 && p <= after ? order.oldAt[static_cast<size_t>(p) - 1] : -1;
    };

    QStringList problems;
    QStringList notes;
    // Keyed by the byte offset of the number, so the edits of each entry can be picked out by
    // range later.
    std::map<qsizetype, std::pair<TextSpan, QByteArray>> edits; // by offset
    bool rndmChanges = false;
    for (const RoomReference& ref : roomReferences(text, read)) {
        if (order.deleted > 0 && ref.room == order.deleted)
            continue; // the deleted room's own scripts go with it
        if (ref.command == Command::RandomRoom) {
            // rndm shows room 1 or 2, so a problem is raised whenever positions 1 and 2 no longer
            // hold old rooms 1 and 2. This covers inserting before the first room, which gives
            // oldAt [0, 1, ...].
            if (!rndmChanges && (oldAtPosition(1) != (before >= 1 ? 1 : -1) ||
                                 oldAtPosition(2) != (before >= 2 ? 2 : -1))) {
                problems << QStringLiteral("%1: «%2» показывает комнату 1 или 2, а после "
                                           "изменения это будут другие комнаты")
                                .arg(where(ref), ref.text);
            }
            continue;
        }
        // References that are not plain numbers are not renumbered.
        if (!ref.plain)
            continue;
        const int target = ref.target;
        // A number past the last room is left as written. After an insert it can fall inside the
        // new range: with 3 rooms, "% 4" would lead to the new room 4.
        if (target < 1 || target > before) {
            if (target >= 1 && target <= after)
                problems << QStringLiteral("%1: «%2» ведёт за последнюю комнату, а после "
                                           "изменения поведёт в комнату %3")
                                .arg(where(ref), ref.text)
                                .arg(target);
            continue;
        }
        const int moved = newOf[static_cast<size_t>(target)];
        if (moved == 0) {
            problems << QStringLiteral("%1: «%2» ведёт в удаляемую комнату %3")
                            .arg(where(ref), ref.text)
                            .arg(target);
            continue;
        }
        if (moved == target)
            continue;
        // A number that was escaped or broken over lines has no span to replace.
        if (!ref.placed) {
            problems << QStringLiteral("%1: номер в «%2» записан так (с экранированием или "
                                       "переносом строки), что его не удаётся перенумеровать")
                            .arg(where(ref), ref.text);
            continue;
        }
        edits[ref.number.begin] = {ref.number, QByteArray::number(moved)};
    }
    // Without force any problem refuses the whole edit; with force the problems become warnings
    // and the edit goes ahead.
    if (!problems.isEmpty() && !force)
        return refused(problems);
    notes << problems;

    // The IDs must still grow from room to room: those out of order take the next free one.
    const QByteArray lineBreak = lineBreakOf(text);
    const QByteArray indent = fieldIndentOf(text, read);
    std::vector<QByteArray> chunks;
    qint64 previous = 0;
    // `previous` is the ID given to the entry before. A new room takes previous + 1.
    for (int p = 1; p <= after; ++p) {
        const int old = oldAtPosition(p);
        if (old == 0) {
            qint64 id = previous + 1;
            chunks.push_back(newRoomText(id, indent, lineBreak));
            previous = id;
            continue;
        }
        const textform::RoomPlace& place = read.places[static_cast<size_t>(old) - 1];
        const qint64 key = textform::roomKey(read.quest.rooms[static_cast<size_t>(old) - 1]);
        // The entry's text, from the end of the entry before it (its comments go with it).
        const qsizetype from =
            old == 1 ? place.entry.begin : read.places[static_cast<size_t>(old) - 2].entry.end;
        QByteArray chunk = text.mid(from, place.entry.end - from);
        std::vector<std::pair<TextSpan, QByteArray>> local;
        // Only the reference edits inside this entry's byte range go with its chunk.
        for (auto it = edits.lower_bound(from); it != edits.end() && it->first < place.entry.end;
             ++it)
            local.push_back(it->second);
        qint64 id = key;
        // An ID no higher than the previous one is raised to previous + 1. An entry without a
        // written ID also takes previous + 1 unless its key already equals it, and only a written
        // ID gets rewritten in the text.
        if (key <= previous || (place.id.size() == 0 && key != previous + 1)) {
            id = previous + 1;
            if (place.id.size() > 0) {
                local.push_back({place.id, QByteArray::number(id)});
                notes << QStringLiteral("у комнаты %1 (была %2) ID %3 заменён на %4, чтобы ID "
                                        "шли по возрастанию")
                             .arg(p)
                             .arg(old)
                             .arg(key)
                             .arg(id);
            }
        }
        previous = id;
        // Replacing from the last span to the first keeps the offsets of the spans still to be
        // replaced valid.
        std::sort(local.begin(), local.end(),
                  [](const auto& a, const auto& b) { return a.first.begin > b.first.begin; });
        for (const auto& [span, bytes] : local)
            chunk.replace(span.begin - from, span.size(), bytes);
        // The last entry may lack a final line break, and it may now be followed by another entry.
        if (!chunk.endsWith('\n'))
            chunk += lineBreak;
        chunks.push_back(chunk);
    }
    RoomEdit edit;
    // Text before the first entry and after the last is copied unchanged; with no entries both are
    // the whole text.
    const qsizetype head = read.places.empty() ? text.size() : read.places.front().entry.begin;
    const qsizetype tail = read.places.empty() ? text.size() : read.places.back().entry.end;
    edit.text = text.left(head);
    for (const QByteArray& chunk : chunks)
        edit.text += chunk;
    QByteArray rest = text.mid(tail);
    // If the text had no final line break and nothing followed the last entry, the line break
    // added above is removed again.
    if (!text.endsWith('\n') && rest.isEmpty() && edit.text.endsWith(lineBreak) && !chunks.empty())
        edit.text.chop(lineBreak.size());
    edit.text += rest;
    edit.warnings = notes;
    // A text whose rooms are not written one entry after another (a flow list, say) could be
    // damaged by moving entries: such an edit is not made.
    const ReadText back = textform::readText(edit.text);
    // The result is read back: any read error, or a room count other than `after`, refuses the
    // edit.
    if (!back.errors.empty() || back.quest.roomCount() != after)
        return refused({QStringLiteral("комнаты этого текста записаны так, что изменить их, не "
                                       "повредив текст, не удаётся")});
    return edit;
}

// Reads the text for an edit; an edit of a damaged text is refused.
std::optional<RoomEdit> damaged(const ReadText& read)
{
    if (read.errors.empty())
        return std::nullopt;
    QStringList warnings;
    for (const textform::TextIssue& issue : read.errors)
        warnings << (issue.line > 0
                         ? QStringLiteral("строка %1: %2").arg(issue.line).arg(issue.message)
                         : issue.message);
    warnings.prepend(QStringLiteral("в тексте есть ошибки, комнаты не перенумерованы"));
    return refused(warnings);
}

QString outOfRange(int room, int count)
{
    return QStringLiteral("нет комнаты %1: в квесте комнат %2").arg(room).arg(count);
}

// Why an edit of room `room` cannot be made: the text is damaged, or the room is not one of
// `lowest` to the last.
std::optional<RoomEdit> refusal(const ReadText& read, int room, int lowest)
{
    if (auto bad = damaged(read))
        return bad;
    const int count = read.quest.roomCount();
    // `lowest` is 0 for insert, where 0 means before the first room, and 1 for move and delete.
    if (room < lowest || room > count)
        return refused({outOfRange(room, count)});
    return std::nullopt;
}

} // namespace

RoomEdit insertRoomAfter(const QByteArray& text, int room, bool force)
{
    const ReadText read = textform::readText(text);
    if (auto why = refusal(read, room, 0))
        return *why;
    const int count = read.quest.roomCount();
    // Inserting is refused when the quest already has 32767 rooms.
    if (count >= 32767)
        return refused({QStringLiteral("в квесте уже 32767 комнат, больше номеров нет")});
    Order order;
    // The 0 goes in front of room + 1. For room 1 of 3 this gives [1, 0, 2, 3]. Inserting after
    // the last room, or into an empty quest, adds the 0 at the end.
    for (int p = 1; p <= count; ++p) {
        if (p == room + 1)
            order.oldAt.push_back(0);
        order.oldAt.push_back(p);
    }
    if (room == count)
        order.oldAt.push_back(0);
    return apply(text, read, order, force);
}

RoomEdit moveRoom(const QByteArray& text, int room, int position, bool force)
{
    const ReadText read = textform::readText(text);
    if (auto why = refusal(read, room, 1))
        return *why;
    const int count = read.quest.roomCount();
    // The target position must be an existing position: moving never changes the room count.
    if (position < 1 || position > count)
        return refused({outOfRange(position, count)});
    Order order;
    for (int p = 1; p <= count; ++p) {
        if (p != room)
            order.oldAt.push_back(p);
    }
    // The room is taken out and put back at its new index. Moving 1 to 3 of 4 gives [2, 3, 1, 4].
    order.oldAt.insert(order.oldAt.begin() + (position - 1), room);
    return apply(text, read, order, force);
}

RoomEdit deleteRoom(const QByteArray& text, int room, bool force)
{
    const ReadText read = textform::readText(text);
    if (auto why = refusal(read, room, 1))
        return *why;
    const int count = read.quest.roomCount();
    Order order;
    order.deleted = room;
    for (int p = 1; p <= count; ++p) {
        if (p != room)
            order.oldAt.push_back(p);
    }
    return apply(text, read, order, force);
}

} // namespace virn::document
