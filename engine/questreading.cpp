#include "questreading.h"

#include "queststore.h"
#include "questtable.h"
#include "runtimeerror.h"

#include <QFileInfo>

#include <array>

namespace virn {

namespace {

// The player's connection text with another file as its data source.
QString connectionTo(const QString& text, const QString& path)
{
    QString result = text;
    return result.replace(QStringLiteral("Data Source=data.mdb"),
                          QStringLiteral("Data Source=") + path);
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

Quest readQuest(const QString& path, const RoomSink& sink, Stories stories)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A file in our own format that reads whole needs no store: the store would open the same
    // table through the same row source, and only its errors are wanted, when the reading fails.
    if (questtable::detectFormat(absolute) == questtable::FileFormat::Sqlite) {
        Quest quest;
        quest.fileName = path;
        if (sink ? readOwnFormatQuest(absolute, quest, stories, sink)
                 : readOwnFormatQuest(absolute, quest, stories))
            return quest;
    }
    QuestStore store;
    const auto attempt = [&](const QString& connection) {
        store.Open(connectionTo(connection, absolute));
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
        quest = attempt(QuestStore::kConnection40);
    } catch (const RuntimeError&) {
        quest = attempt(QuestStore::kConnection351);
    }
    store.Close();
    if (sink)
        tellRooms(quest, sink);
    return quest;
}

} // namespace virn
