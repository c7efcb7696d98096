#include "questanalysis.h"

#include "check.h"
#include "textform.h"

#include <algorithm>

namespace virn::lsp {

namespace {

TextSpan shifted(TextSpan span, qsizetype delta)
{
    return {span.begin + delta, span.end + delta};
}

void shiftPlace(textform::RoomPlace& place, qsizetype delta)
{
    place.entry = shifted(place.entry, delta);
    place.id = shifted(place.id, delta);
    for (textform::FieldPlace& field : place.fields) {
        field.key = shifted(field.key, delta);
        field.value = shifted(field.value, delta);
        for (TextSpan& statement : field.statements)
            statement = shifted(statement, delta);
    }
}

} // namespace

QuestAnalysis::QuestAnalysis(size_t roomsPerPart) : m_roomsPerPart(roomsPerPart) {}
QuestAnalysis::~QuestAnalysis() = default;

void QuestAnalysis::reset(const QByteArray& text)
{
    readAll(text);
    checkAll();
    complete();
}

void QuestAnalysis::readAll(const QByteArray& text)
{
    m_entries = textform::roomEntries(text);
    // A large text is read in parts at once where that gives the same as reading it whole.
    if (std::optional<PartReading> parts = readInParts(text, m_entries, m_roomsPerPart)) {
        m_read = std::move(parts->read);
        m_roomTexts = std::move(parts->roomTexts);
        return;
    }
    m_read = textform::readText(text);
    m_roomTexts.assign(m_read.quest.rooms.size(), m_read.quest.texts);
}

void QuestAnalysis::update(const QByteArray& text, qsizetype from, qsizetype to,
                           qsizetype insertedSize)
{
    const qsizetype delta = insertedSize - (to - from);
    const std::vector<TextSpan>& old = m_entries;
    std::vector<TextSpan> entries = textform::roomEntries(text);
    // A damaged text is read whole: how the reader recovers can reach across entries.
    if (old.empty() || entries.empty() || !m_read.errors.empty() || from < old.front().begin ||
        m_read.quest.rooms.size() != old.size()) {
        reset(text);
        return;
    }
    // The entries before the change and after it, as they were.
    size_t prefix = 0;
    const size_t common = std::min(old.size(), entries.size());
    while (prefix < common && entries[prefix] == old[prefix] && old[prefix].end <= from)
        ++prefix;
    size_t suffix = 0;
    while (suffix < common - prefix) {
        const TextSpan& was = old[old.size() - 1 - suffix];
        const TextSpan& now = entries[entries.size() - 1 - suffix];
        const bool afterChange =
            was.begin > to || (was.begin == to && (now.begin == 0 || text[now.begin - 1] == '\n'));
        if (!afterChange || now != shifted(was, delta))
            break;
        ++suffix;
    }
    const size_t oldEnd = old.size() - suffix;
    const size_t newEnd = entries.size() - suffix;
    // A line put between entries is read by a whole reading (as a damage, unless blank or a
    // comment) but lies in no entry read again.
    for (size_t i = prefix; i <= newEnd; ++i) {
        const qsizetype gapBegin = i == 0 ? 0 : entries[i - 1].end;
        const qsizetype gapEnd = i < entries.size() ? entries[i].begin : text.size();
        if (!onlyBlankOrComments(text, gapBegin, gapEnd)) {
            reset(text);
            return;
        }
    }
    textform::ReadText middle;
    if (newEnd > prefix) {
        middle = textform::readText(text, {entries[prefix].begin, entries[newEnd - 1].end});
        if (middle.quest.rooms.size() != newEnd - prefix || !middle.errors.empty()) {
            reset(text);
            return;
        }
    }
    // An ID must exceed every ID before it, and a room without one takes the next: the rooms
    // read now agree with a whole reading only if they have IDs above those before them and
    // leave the highest ID before the rooms after as it was.
    const auto& rooms = m_read.quest.rooms;
    qint64 before = 0;
    for (size_t i = 0; i < prefix; ++i)
        before = std::max(before, textform::roomKey(rooms[i]));
    qint64 oldHighest = before;
    for (size_t i = prefix; i < oldEnd; ++i)
        oldHighest = std::max(oldHighest, textform::roomKey(rooms[i]));
    qint64 newHighest = before;
    for (size_t i = 0; i < middle.quest.rooms.size(); ++i) {
        const qint64 key = textform::roomKey(middle.quest.rooms[i]);
        if (middle.places[i].id.size() == 0 || (before > 0 && key <= before)) {
            reset(text);
            return;
        }
        newHighest = std::max(newHighest, key);
    }
    if (newHighest != oldHighest && oldEnd < old.size()) {
        reset(text);
        return;
    }
    const bool countChanged = entries.size() != old.size();

    // The rooms and their places, the middle ones replaced.
    auto& quest = m_read.quest.rooms;
    const auto first = static_cast<std::ptrdiff_t>(prefix);
    const auto oldLast = static_cast<std::ptrdiff_t>(oldEnd);
    quest.erase(quest.begin() + first, quest.begin() + oldLast);
    quest.insert(quest.begin() + first, std::make_move_iterator(middle.quest.rooms.begin()),
                 std::make_move_iterator(middle.quest.rooms.end()));
    m_read.places.erase(m_read.places.begin() + first, m_read.places.begin() + oldLast);
    m_read.places.insert(m_read.places.begin() + first, middle.places.begin(), middle.places.end());
    m_roomTexts.erase(m_roomTexts.begin() + first, m_roomTexts.begin() + oldLast);
    m_roomTexts.insert(m_roomTexts.begin() + first, newEnd - prefix, middle.quest.texts);
    const size_t middleCount = newEnd - prefix;
    for (size_t i = prefix + middleCount; i < m_read.places.size() && delta != 0; ++i)
        shiftPlace(m_read.places[i], delta);
    for (size_t i = prefix; i < quest.size(); ++i)
        quest[i].number = static_cast<int>(i + 1);
    m_entries = std::move(entries);

    if (countChanged) {
        checkAll();
    } else {
        for (size_t i = prefix; i < newEnd; ++i)
            m_checker.check(quest[i], m_read.quest.roomCount(), m_parts[i]);
    }
    complete();
}

void QuestAnalysis::checkAll()
{
    const Quest& quest = m_read.quest;
    m_parts.resize(quest.rooms.size());
    for (size_t i = 0; i < quest.rooms.size(); ++i)
        m_checker.check(quest.rooms[i], quest.roomCount(), m_parts[i]);
}

void QuestAnalysis::complete()
{
    const Quest& quest = m_read.quest;
    authoring::RoomGraph graph;
    graph.exitStart.assign(quest.rooms.size() + 1, 0);
    size_t exits = 0;
    for (const authoring::RoomPart& part : m_parts)
        exits += part.exits.size();
    graph.allExits.reserve(exits);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const authoring::RoomPart& part = m_parts[i];
        graph.findings.insert(graph.findings.end(), part.findings.begin(), part.findings.end());
        graph.allExits.insert(graph.allExits.end(), part.exits.begin(), part.exits.end());
        graph.exitStart[i + 1] = graph.allExits.size();
    }
    m_graph = authoring::completeGraph(std::move(graph), quest);
    m_placed = document::placeFindings(m_read, m_graph.findings);
}

int QuestAnalysis::roomAt(qsizetype offset) const
{
    const auto it =
        std::upper_bound(m_entries.begin(), m_entries.end(), offset,
                         [](qsizetype at, const TextSpan& entry) { return at < entry.begin; });
    if (it == m_entries.begin())
        return 0;
    const auto index = static_cast<int>(it - m_entries.begin());
    // The end of an entry is its line break: the place just after the last character counts.
    return offset <= std::prev(it)->end ? index : 0;
}

std::vector<const document::PlacedFinding*> QuestAnalysis::findingsOf(int number) const
{
    std::vector<const document::PlacedFinding*> found;
    for (const document::PlacedFinding& placed : m_placed) {
        if (placed.finding.room == number)
            found.push_back(&placed);
    }
    return found;
}

} // namespace virn::lsp
