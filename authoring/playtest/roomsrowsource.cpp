#include "roomsrowsource.h"

#include "runtimeerror.h"

#include <array>
#include <string_view>

namespace virn::authoring {

namespace {

// The field of a room named `name`, in any case, compared as QString::compare does without
// case; 3265 for a name that a room lacks.
const NullableText& fieldByComparison(const Room& room, const QString& name)
{
    const auto is = [&name](QLatin1String field) {
        return name.compare(field, Qt::CaseInsensitive) == 0;
    };
    if (name.size() == 2) {
        const int n = name.at(1).digitValue();
        if (n >= 1 && n <= 4) {
            const QChar kind = name.at(0).toLower();
            if (kind == u'q')
                return room.captions[static_cast<size_t>(n - 1)];
            if (kind == u'd')
                return room.scripts[static_cast<size_t>(n - 1)];
        }
        if (is(QLatin1String("id")))
            return room.id;
    } else if (is(QLatin1String("capt"))) {
        return room.capt;
    } else if (is(QLatin1String("hist"))) {
        return room.hist;
    } else if (is(QLatin1String("thing"))) {
        return room.thing;
    } else if (is(QLatin1String("dthing"))) {
        return room.dthing;
    }
    throw err::itemNotFound();
}

// The same for a name of plain ASCII letters and digits, as the engine names the fields, told
// by its lowered letters alone; any other name is compared as above.
const NullableText& fieldOf(const Room& room, const QString& name)
{
    constexpr qsizetype kLongest = 6;
    const qsizetype size = name.size();
    std::array<char, kLongest> lowered{};
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = i < kLongest ? name.at(i).unicode() : u'\0';
        const bool digit = ch >= u'0' && ch <= u'9';
        const bool upper = ch >= u'A' && ch <= u'Z';
        if (!digit && !upper && !(ch >= u'a' && ch <= u'z'))
            return fieldByComparison(room, name);
        lowered[static_cast<size_t>(i)] = static_cast<char>(upper ? ch + (u'a' - u'A') : ch);
    }
    const std::string_view text(lowered.data(), static_cast<size_t>(size));
    switch (size) {
    case 2:
        if (text[1] >= '1' && text[1] <= '4') {
            const auto n = static_cast<size_t>(text[1] - '1');
            if (text[0] == 'q')
                return room.captions[n];
            if (text[0] == 'd')
                return room.scripts[n];
        }
        if (text == "id")
            return room.id;
        break;
    case 4:
        if (text == "capt")
            return room.capt;
        if (text == "hist")
            return room.hist;
        break;
    case 5:
        if (text == "thing")
            return room.thing;
        break;
    case 6:
        if (text == "dthing")
            return room.dthing;
        break;
    default:
        break;
    }
    throw err::itemNotFound();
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
