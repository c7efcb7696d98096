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

// The longest name of a field.
constexpr size_t kLongestName = [] {
    size_t longest = 0;
    for (const std::u16string_view name : questtable::kFieldNames)
        longest = std::max(longest, name.size());
    return longest;
}();

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// A plain ASCII name of at most kLongestName characters as one number: a byte a character
// after its length, so that two names are the same when their numbers are.
constexpr int kCharBits = 8;
static_assert(kLongestName < sizeof(quint64));
using PackedName = quint64;

PackedName packed(std::u16string_view name, bool lowered)
{
    PackedName key = name.size();
    for (const char16_t c : name)
        key = key << kCharBits | (lowered ? asciiLower(c) : c);
    return key;
}

// Each field's name packed as it is spelled and lowered.
struct PackedNames
{
    std::array<PackedName, kRoomFieldCount> exact{};
    std::array<PackedName, kRoomFieldCount> lowered{};
};

const PackedNames& packedNames()
{
    static const PackedNames names = [] {
        PackedNames all;
        for (size_t i = 0; i < all.exact.size(); ++i) {
            all.exact.at(i) = packed(questtable::kFieldNames.at(i), false);
            all.lowered.at(i) = packed(questtable::kFieldNames.at(i), true);
        }
        return all;
    }();
    return names;
}

// The lookup of a name with a character beyond ASCII as the store finds a field: its lower
// case is the field's, and QString's comparison without case takes the two for the same.
int comparedIndex(QStringView name, Qt::CaseSensitivity cs)
{
    const QString lowered = name.toString().toLower();
    for (int i = 0; i < kRoomFieldCount; ++i) {
        const std::u16string_view spelled = questtable::kFieldNames.at(size_t(i));
        const QStringView field(spelled.data(), qsizetype(spelled.size()));
        if (name.compare(field, cs) == 0 &&
            (cs == Qt::CaseSensitive || lowered == field.toString().toLower()))
            return i;
    }
    return -1;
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
    // QString's comparison without case folds one character to one, so a name longer than
    // every field's is none. Most names are plain ASCII, the engine's own among them, and are
    // told by their letters alone; any other is compared as the store compares, which takes
    // a few letters beyond ASCII (the Kelvin sign) for ASCII ones.
    if (static_cast<size_t>(name.size()) > kLongestName)
        return -1;
    const std::u16string_view text(name.utf16(), static_cast<size_t>(name.size()));
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; }))
        return comparedIndex(name, cs);
    const bool lowered = cs == Qt::CaseInsensitive;
    const auto& names = lowered ? packedNames().lowered : packedNames().exact;
    const auto found = std::find(names.begin(), names.end(), packed(text, lowered));
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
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
