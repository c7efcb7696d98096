#include "roomsrowsource.h"

#include "runtimeerror.h"

namespace virn::authoring {

namespace {

// The field of a room named `name`, in any case, as the file's rows name them; 3265 for a name
// that a room lacks.
const NullableText& fieldOf(const Room& room, const QString& name)
{
    const int index = Room::fieldIndex(name);
    if (index < 0)
        throw err::itemNotFound();
    return room.field(index);
}

} // namespace

RoomsRowSource::RoomsRowSource(std::shared_ptr<const Quest> quest) : m_quest(std::move(quest)) {}

const Room& RoomsRowSource::roomOf(qint64 key) const
{
    if (key < 1 || key > m_quest->roomCount())
        throw err::noCurrentRecord();
    return m_quest->rooms[static_cast<size_t>(key - 1)];
}

std::vector<qint64> RoomsRowSource::rowKeys()
{
    std::vector<qint64> keys(static_cast<size_t>(m_quest->roomCount()));
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<qint64>(i) + 1;
    return keys;
}

NullableText RoomsRowSource::field(qint64 key, const QString& name)
{
    return fieldOf(roomOf(key), name);
}

std::vector<NullableText> RoomsRowSource::row(qint64 key, const QStringList& names)
{
    const Room& room = roomOf(key);
    std::vector<NullableText> values;
    values.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names)
        values.push_back(fieldOf(room, name));
    return values;
}

std::vector<KeyedRow> RoomsRowSource::allRows(const QStringList& names)
{
    // A name that no room has is refused also when there is no room.
    const Room none;
    for (const QString& name : names)
        fieldOf(none, name);
    std::vector<KeyedRow> rows;
    rows.reserve(static_cast<size_t>(m_quest->roomCount()));
    for (const Room& room : m_quest->rooms) {
        KeyedRow& row = rows.emplace_back();
        row.key = room.number;
        for (const QString& name : names)
            row.values.push_back(fieldOf(room, name));
    }
    return rows;
}

} // namespace virn::authoring
