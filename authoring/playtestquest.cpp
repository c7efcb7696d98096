/*
 * Reads the quest file under the shared name into memory once, at construction, and serves that
 * copy to the engine. serve installs open as the store's row opener; open tries each connection
 * string against the real file once, then hands out row sources over the quest held in memory.
 */
#include "playtestquest.h"

#include "questtable.h"
#include "roomsrowsource.h"

namespace virn::playtest {

PlaytestQuest::PlaytestQuest()
    : m_quest(std::make_shared<const authoring::Quest>(authoring::readQuest(questtable::kFileName)))
{}

std::vector<RoomInfo> PlaytestQuest::roomInfos() const
{
    std::vector<RoomInfo> rooms;
    rooms.reserve(static_cast<size_t>(m_quest->roomCount()));
    for (const authoring::Room& room : m_quest->rooms) {
        RoomInfo& info = rooms.emplace_back();
        // The texts are copied: the report outlives the quest's store of characters.
        info.id = appendTo(QString(), room.id);
        info.title = appendTo(QString(), room.capt);
        for (size_t n = 0; n < 4; ++n)
            info.captions[n] = appendTo(QString(), room.captions[n]);
        info.thing = appendTo(QString(), room.thing);
    }
    return rooms;
}

void PlaytestQuest::serve(QuestStore& store)
{
    store.setRowOpener([this](const QString& connectionString) { return open(connectionString); });
}

std::unique_ptr<RowSource> PlaytestQuest::open(const QString& connectionString)
{
    // The outcome of the first try is kept per connection string: a failing one rethrows the same
    // error on every later call, and a working one is never opened on disk again.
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
