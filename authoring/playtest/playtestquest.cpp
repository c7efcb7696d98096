#include "playtestquest.h"

#include "questreading.h"
#include "roomsrowsource.h"
#include "runtimeerror.h"

namespace virn::playtest {

namespace {

// The text of a field, empty for a null, in characters of its own: the report outlives the
// quest's store of characters, into which the texts refer.
QString ownText(const NullableText& value)
{
    return value ? QString(value->constData(), value->size()) : QString();
}

} // namespace

PlaytestQuest::PlaytestQuest(const QString& path)
    : m_quest(std::make_shared<const Quest>(
          readQuest(path, RoomSink(), Stories::PresenceOnly, &m_openings)))
{}

std::vector<RoomInfo> PlaytestQuest::roomInfos() const
{
    std::vector<RoomInfo> rooms;
    rooms.reserve(static_cast<size_t>(m_quest->roomCount()));
    for (const Room& room : m_quest->rooms) {
        RoomInfo& info = rooms.emplace_back();
        info.id = ownText(room.id);
        info.title = ownText(room.capt);
        for (size_t n = 0; n < 4; ++n)
            info.captions[n] = ownText(room.captions[n]);
        info.thing = ownText(room.thing);
    }
    return rooms;
}

void PlaytestQuest::serve(QuestStore& store)
{
    store.setRowOpener([this](const QString& connectionString) { return open(connectionString); });
}

std::unique_ptr<RowSource> PlaytestQuest::open(const QString& connectionString)
{
    const auto opening = m_openings.find(connectionString);
    // The player tries no other text; any other names no provider served here.
    if (opening == m_openings.end())
        throw err::providerNotFound();
    if (opening->second)
        throw *opening->second;
    return std::make_unique<authoring::RoomsRowSource>(m_quest);
}

} // namespace virn::playtest
