#include "quest.h"

#include "questtable.h"

namespace virn {

QString Room::idText() const
{
    return id ? *id : QStringLiteral("пусто");
}

QString Room::title() const
{
    return capt.value_or(QString());
}

namespace {

// The members of a room in the table's order of its fields.
constexpr std::array<NullableText Room::*, kRoomFieldCount> kMembers = {
    &Room::id, &Room::capt, &Room::hist, nullptr, nullptr,      nullptr,      nullptr,
    nullptr,   nullptr,     nullptr,     nullptr, &Room::thing, &Room::dthing};

} // namespace

NullableText& Room::field(int index)
{
    if (index >= 3 && index <= 6)
        return captions.at(static_cast<size_t>(index - 3));
    if (index >= 7 && index <= 10)
        return scripts.at(static_cast<size_t>(index - 7));
    return this->*kMembers.at(static_cast<size_t>(index));
}

const NullableText& Room::field(int index) const
{
    return const_cast<Room*>(this)->field(index);
}

int Room::fieldIndex(QStringView name)
{
    const QStringList& names = questtable::fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (name.compare(names.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::array<const NullableText*, kRoomFieldCount> Room::fields() const
{
    std::array<const NullableText*, kRoomFieldCount> all{};
    for (int i = 0; i < kRoomFieldCount; ++i)
        all.at(static_cast<size_t>(i)) = &field(i);
    return all;
}

} // namespace virn
