// The room model's fields by name: the one list of names, found in any case as the store finds
// a field, or exactly as the text form spells its keys.
#include "quest.h"
#include "questtable.h"

#include <gtest/gtest.h>

#include <random>

using virn::kRoomFieldCount;
using virn::Room;

namespace {

// The lookup written plainly, as the store finds a field without case: the lowered names are
// the same, and so QString's comparison says.
int comparedIndex(const QString& name, Qt::CaseSensitivity cs)
{
    const QStringList& names = virn::questtable::fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (cs == Qt::CaseSensitive ? name == names.at(i)
                                    : name.toLower() == names.at(i).toLower() &&
                                          name.compare(names.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

TEST(RoomFields, FoundByNameInTheTablesOrder)
{
    ASSERT_EQ(virn::questtable::fieldNames().size(), kRoomFieldCount);
    for (int i = 0; i < kRoomFieldCount; ++i) {
        const QString name = Room::fieldName(i);
        EXPECT_EQ(name, virn::questtable::fieldNames().at(i));
        EXPECT_EQ(Room::fieldIndex(name), i);
        EXPECT_EQ(Room::fieldIndex(name.toUpper()), i);
        EXPECT_EQ(Room::fieldIndex(name, Qt::CaseSensitive), i);
    }
    const struct
    {
        const char16_t* name;
        Qt::CaseSensitivity cs;
        int index;
    } cases[] = {
        {u"dThInG", Qt::CaseInsensitive, kRoomFieldCount - 1},
        {u"dThInG", Qt::CaseSensitive, -1},
        {u"id", Qt::CaseSensitive, -1},
        {u"hi\u017Ft", Qt::CaseInsensitive, -1}, // a long s folds to "s" but stays lower case
        {u"hi\u017Ft", Qt::CaseSensitive, -1},
        {u"\uFF29\uFF24", Qt::CaseInsensitive, -1}, // "ID" in full-width letters
        {u"q5", Qt::CaseInsensitive, -1},
        {u"capt ", Qt::CaseInsensitive, -1},
        {u"", Qt::CaseInsensitive, -1},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(Room::fieldIndex(name, c.cs), c.index) << name.toStdString();
    }
    EXPECT_TRUE(Room::fieldName(-1).isEmpty());
    EXPECT_TRUE(Room::fieldName(kRoomFieldCount).isEmpty());
}

// The quick comparison of plain ASCII names against the store's, on names made of the
// fields' letters in both cases, digits, and letters beyond ASCII that fold to ASCII ones.
TEST(RoomFields, LookupAgreesWithQStringComparison)
{
    const QString alphabet =
        QStringLiteral("IDcaptCAPThisHISqQdD1234thingTHING05 \u017F\u0130\u0131"
                       "\u212A\u0418");
    std::mt19937 random(20261218);
    for (int n = 0; n < 200000; ++n) {
        QString name;
        const int length = int(random() % 9); // some longer than every field
        for (int k = 0; k < length; ++k)
            name += alphabet.at(qsizetype(random() % size_t(alphabet.size())));
        for (const Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive})
            ASSERT_EQ(Room::fieldIndex(name, cs), comparedIndex(name, cs)) << name.toStdString();
    }
    // Every field's name in every mixture of cases.
    for (const QString& field : virn::questtable::fieldNames()) {
        for (unsigned mask = 0; mask < (1U << field.size()); ++mask) {
            QString name = field;
            for (qsizetype k = 0; k < name.size(); ++k) {
                if ((mask >> k) & 1U)
                    name[k] = name.at(k).isUpper() ? name.at(k).toLower() : name.at(k).toUpper();
            }
            for (const Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive})
                ASSERT_EQ(Room::fieldIndex(name, cs), comparedIndex(name, cs))
                    << name.toStdString();
        }
    }
}
