#include "playtestquest.h"

#include "questreading.h"
#include "questtable.h"
#include "roomsrowsource.h"

namespace virn::playtest {

namespace {

// The text of a field, empty for a null, in characters of its own: the report outlives the
// quest's store of characters, into which the texts refer.
QString ownText(const NullableText& value)
{
    return value ? QString(value->constData(), value->size()) : QString();
}

} // namespace

PlaytestQuest::PlaytestQuest()
    : m_quest(std::make_shared<const Quest>(readQuest(questtable::kFileName)))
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
    auto tried = m_opened.find(connectionString);
    if (tried == m_opened.end()) {
        std::optional<RuntimeError> error;
        try {
            QuestStore file;
            file.Open(connectionString);
            file.Close();
        } catch (const RuntimeError& e) {
            error = e;
        }
        tried = m_opened.emplace(connectionString, std::move(error)).first;
    }
    if (tried->second)
        throw *tried->second;
    return std::make_unique<authoring::RoomsRowSource>(m_quest);
}

} // namespace virn::playtest
