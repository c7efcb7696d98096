#include "questreading.h"

#include "connectionstring.h"
#include "newname.h"
#include "queststore.h"
#include "questtable.h"
#include "runtimeerror.h"

#include <QFileInfo>

#include <array>

namespace virn {

namespace {

// The providers of the player's connection texts, in the order the player tries them.
struct PlayerConnection
{
    const QString& text;
    const QString& provider;
};

std::array<PlayerConnection, 2> playerConnections()
{
    return {{{QuestStore::kConnection40, providers::kJet4},
             {QuestStore::kConnection351, providers::kJet351}}};
}

// What the checks of `provider` alone raise for a file of `format`: the opening of a file that
// another provider opened differs from that opening only by them.
std::optional<RuntimeError> providerError(const QString& provider, questtable::FileFormat format,
                                          const QString& path)
{
    try {
        providers::require(provider);
        providers::requireReadable(provider, format, newname::displayName(path));
    } catch (const RuntimeError& e) {
        return e;
    }
    return std::nullopt;
}

Quest readOpenStore(QuestStore& store, const QString& fileName)
{
    Quest quest;
    quest.fileName = fileName;
    if (store.Eof() || store.Bof())
        return quest;
    store.MoveFirst();
    const QStringList& names = questtable::fieldNames();
    while (!store.Eof()) {
        Room room;
        room.number = quest.roomCount() + 1;
        for (int f = 0; f < kRoomFieldCount; ++f)
            room.field(f) = store.FieldValue(names.at(f));
        quest.rooms.push_back(std::move(room));
        store.Move(1);
    }
    return quest;
}

} // namespace

Quest readQuest(const QString& path, Stories stories)
{
    return readQuest(path, RoomSink(), stories);
}

Quest readQuest(const QString& path, const RoomSink& sink, Stories stories, StoreOpenings* openings)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const questtable::FileFormat format = questtable::detectFormat(absolute);
    const auto connections = playerConnections();
    // The opening errors that a connection met while the file was read, by connection.
    std::array<std::optional<RuntimeError>, 2> raised;
    const auto learnOpenings = [&] {
        if (!openings)
            return;
        for (size_t n = 0; n < connections.size(); ++n)
            (*openings)[connections[n].text] =
                raised[n] ? raised[n] : providerError(connections[n].provider, format, absolute);
    };
    // A file in our own format that reads whole needs no store: the store would open the same
    // table through the same row source, and only its errors are wanted, when the reading fails.
    if (format == questtable::FileFormat::Sqlite) {
        Quest quest;
        quest.fileName = path;
        if (sink ? readOwnFormatQuest(absolute, quest, stories, sink)
                 : readOwnFormatQuest(absolute, quest, stories)) {
            learnOpenings();
            return quest;
        }
    }
    QuestStore store;
    const auto attempt = [&](size_t n) {
        try {
            store.openFile(connections[n].provider, absolute);
        } catch (const RuntimeError& e) {
            raised[n] = e;
            throw;
        }
        if (!store.Eof() && questtable::detectFormat(absolute) == questtable::FileFormat::Sqlite) {
            Quest whole;
            whole.fileName = path;
            if (readOwnFormatQuest(absolute, whole, stories))
                return whole;
        }
        return readOpenStore(store, path);
    };
    Quest quest;
    try {
        quest = attempt(0);
    } catch (const RuntimeError&) {
        quest = attempt(1);
    }
    store.Close();
    learnOpenings();
    if (sink)
        tellRooms(quest, sink);
    return quest;
}

} // namespace virn
