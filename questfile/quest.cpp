#include "quest.h"

#include "questtable.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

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

constexpr int indexOf(std::u16string_view name)
{
    for (size_t i = 0; i < questtable::kFieldNames.size(); ++i) {
        if (questtable::kFieldNames[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Where the room's members stand in the table's order: the captions and the scripts, four
// each, from q1 and from d1.
constexpr int kId = indexOf(u"ID");
constexpr int kCapt = indexOf(u"capt");
constexpr int kHist = indexOf(u"hist");
constexpr int kFirstCaption = indexOf(u"q1");
constexpr int kFirstScript = indexOf(u"d1");
constexpr int kThing = indexOf(u"thing");
constexpr int kDthing = indexOf(u"dthing");
constexpr int kChoices = static_cast<int>(std::tuple_size_v<decltype(Room::captions)>);
static_assert(indexOf(u"q4") == kFirstCaption + kChoices - 1 &&
              indexOf(u"d4") == kFirstScript + kChoices - 1);

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether the ASCII texts are equal, their case counting or not.
bool equalAscii(QStringView a, std::u16string_view b, Qt::CaseSensitivity cs)
{
    if (a.size() != qsizetype(b.size()))
        return false;
    for (size_t i = 0; i < b.size(); ++i) {
        const char16_t c = a.at(qsizetype(i)).unicode();
        if (cs == Qt::CaseSensitive ? c != b[i] : asciiLower(c) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace

NullableText& Room::field(int index)
{
    if (index >= kFirstCaption && index < kFirstCaption + kChoices)
        return captions.at(static_cast<size_t>(index - kFirstCaption));
    if (index >= kFirstScript && index < kFirstScript + kChoices)
        return scripts.at(static_cast<size_t>(index - kFirstScript));
    switch (index) {
    case kId:
        return id;
    case kCapt:
        return capt;
    case kHist:
        return hist;
    case kThing:
        return thing;
    case kDthing:
        return dthing;
    default:
        throw std::out_of_range("no field of a room has this index");
    }
}

const NullableText& Room::field(int index) const
{
    return const_cast<Room*>(this)->field(index);
}

int Room::fieldIndex(QStringView name, Qt::CaseSensitivity cs)
{
    // Most names are plain ASCII, the engine's own among them, and are told by their letters
    // alone. Any other is compared as QString compares, whose case folding takes a few letters
    // beyond ASCII (the long s, the Kelvin sign) for ASCII ones.
    const bool ascii = isAscii(name);
    for (int i = 0; i < kRoomFieldCount; ++i) {
        const std::u16string_view field = questtable::kFieldNames.at(size_t(i));
        if (ascii ? equalAscii(name, field, cs)
                  : name.compare(QStringView(field.data(), qsizetype(field.size())), cs) == 0)
            return i;
    }
    return -1;
}

QString Room::fieldName(int index)
{
    return index >= 0 && index < kRoomFieldCount ? questtable::fieldNames().at(index) : QString();
}

std::array<const NullableText*, kRoomFieldCount> Room::fields() const
{
    std::array<const NullableText*, kRoomFieldCount> all{};
    for (int i = 0; i < kRoomFieldCount; ++i)
        all.at(static_cast<size_t>(i)) = &field(i);
    return all;
}

} // namespace virn
