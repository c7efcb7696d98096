#include "questreader.h"

#include "questtable.h"
#include "sqliterowsource.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace virn {

namespace {

// Shared copies of the short texts that repeat from room to room (the choices' captions, the
// marker "non", the secret actions): one string serves every room that has it, which saves
// its conversion and its memory, and lets the check lower-case it once.
class TextPool
{
public:
    explicit TextPool(TextStore& texts) : m_texts(texts) {}

    QString text(const char* bytes, int size)
    {
        if (size == 0 || size > kLongest)
            return m_texts.fromUtf8(bytes, size);
        const std::string_view key(bytes, size_t(size));
        const auto found = m_pool.find(key);
        if (found != m_pool.end())
            return found->second;
        QString text = m_texts.fromUtf8(bytes, size);
        if (m_pool.size() < kMostTexts)
            m_pool.emplace(std::string(key), text);
        return text;
    }

private:
    static constexpr int kLongest = 64;
    static constexpr size_t kMostTexts = 4096;
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    TextStore& m_texts;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_pool;
};

// What a reading of every room tells while it goes on: `begin` when a read of `rowCount` rooms
// starts, with the array they go into, which never moves; `ready` with the number of rooms
// complete so far.
struct ReadProgress
{
    std::function<void(const Room* first, qint64 rowCount)> begin;
    std::function<void(size_t ready)> ready;
};

// Raised when a read whose rooms are being taken has to start again.
struct ReadStartedAgain : std::exception
{
};

// Rooms between two reports of progress.
constexpr size_t kRoomsPerReport = 256;

// The fields of every room of a file in our own format, read in one pass inside one read
// transaction, in the room order of the engine's own row source, into `quest`. The store reads
// a field at a time, each in a transaction of its own, which is far too slow for a whole large
// quest. False when the file does not read this way; the store then reads it and reports.
bool readSqliteQuest(const QString& path, Quest& quest, Stories stories,
                     const ReadProgress* progress)
{
    using RawField = SqliteRowSource::RawField;
    try {
        SqliteRowSource source(path, questtable::kTableName);
        const QStringList& names = questtable::fieldNames();
        const QStringList presenceOnly =
            stories == Stories::PresenceOnly ? QStringList{QStringLiteral("hist")} : QStringList();
        // The fields that repeat room after room (the captions, the secret action and its
        // script) are pooled; the story is read whole or only for whether it is null.
        const int hist = Room::fieldIndex(u"hist");
        std::array<bool, kRoomFieldCount> pooledField{};
        for (const char16_t* name : {u"q1", u"q2", u"q3", u"q4", u"thing", u"dthing"})
            pooledField.at(size_t(Room::fieldIndex(name))) = true;
        auto texts = std::make_shared<TextStore>();
        quest.texts = texts;
        TextPool pool(*texts);
        // Per pooled field, the text of the row before: a caption repeated room after room is
        // taken over without a look-up.
        struct Previous
        {
            std::string bytes;
            QString text;
        };
        std::array<Previous, kRoomFieldCount> previous;
        // The texts as the store gives them: the bytes that SQLite hands out for the value.
        const auto text = [&texts](const RawField& field) -> NullableText {
            if (field.isNull)
                return std::nullopt;
            if (field.isInteger)
                return texts->number(field.integer);
            return texts->fromUtf8(field.bytes, field.size);
        };
        const auto pooled = [&](std::span<const RawField> fields, size_t at) -> NullableText {
            const RawField& field = fields[at];
            if (field.isNull || field.isInteger || field.size == 0)
                return text(field);
            Previous& before = previous[at];
            const std::string_view bytes(field.bytes, size_t(field.size));
            if (before.bytes == bytes)
                return before.text;
            before.bytes.assign(bytes);
            before.text = pool.text(field.bytes, field.size);
            return before.text;
        };
        bool started = false;
        const auto begin = [&](qint64 rowCount) {
            // Rooms that are being taken must stay where they are.
            if (started && progress)
                throw ReadStartedAgain();
            started = true;
            quest.rooms.clear();
            quest.rooms.reserve(size_t(std::max<qint64>(rowCount, 0)));
            if (progress)
                progress->begin(quest.rooms.data(), rowCount);
        };
        source.scanRows(names, presenceOnly, begin, [&](qint64, std::span<const RawField> fields) {
            // More rooms than counted would move the array.
            if (progress && quest.rooms.size() == quest.rooms.capacity())
                throw ReadStartedAgain();
            Room& room = quest.rooms.emplace_back();
            room.number = quest.roomCount();
            for (int f = 0; f < kRoomFieldCount; ++f) {
                const auto at = size_t(f);
                if (f == hist && stories == Stories::PresenceOnly)
                    room.hist = fields[at].isNull ? NullableText() : NullableText(QString());
                else
                    room.field(f) = pooledField.at(at) ? pooled(fields, at) : text(fields[at]);
            }
            if (progress && quest.rooms.size() % kRoomsPerReport == 0)
                progress->ready(quest.rooms.size());
        });
        if (progress)
            progress->ready(quest.rooms.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads a file in our own format into `quest` on a thread of its own while `sink` takes the
// rooms on this one, each once it is complete: the check of a large quest then takes little
// longer than its reading. False as readSqliteQuest; `sink` may then have begun.
bool readSqliteQuestAlongside(const QString& path, Quest& quest, Stories stories,
                              const RoomSink& sink)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        const Room* first = nullptr;
        qint64 rowCount = -1;
        size_t ready = 0;
        bool finished = false;
        bool read = false;
    } shared;
    const auto update = [&shared](const auto& change) {
        {
            const std::lock_guard lock(shared.mutex);
            change();
        }
        shared.changed.notify_one();
    };
    const ReadProgress progress{[&](const Room* first, qint64 rowCount) {
                                    update([&] {
                                        shared.first = first;
                                        shared.rowCount = rowCount;
                                    });
                                },
                                [&](size_t ready) { update([&] { shared.ready = ready; }); }};
    // Joined before `shared` and `quest` go, whatever happens here.
    std::jthread reader([&] {
        const bool read = readSqliteQuest(path, quest, stories, &progress);
        update([&] {
            shared.read = read;
            shared.finished = true;
        });
    });
    bool begun = false;
    size_t taken = 0;
    for (;;) {
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [&] {
            return shared.finished || shared.ready > taken || (!begun && shared.rowCount >= 0);
        });
        const Room* const first = shared.first;
        const qint64 rowCount = shared.rowCount;
        const size_t ready = shared.ready;
        const bool finished = shared.finished;
        const bool read = shared.read;
        lock.unlock();
        if (finished && !read)
            return false;
        if (!begun && rowCount >= 0) {
            sink.begin(int(std::min<qint64>(rowCount, std::numeric_limits<int>::max())));
            begun = true;
        }
        for (; taken < ready; ++taken)
            sink.room(first[taken]);
        if (finished)
            return true;
    }
}

} // namespace

bool readOwnFormatQuest(const QString& path, Quest& quest, Stories stories)
{
    return readSqliteQuest(path, quest, stories, nullptr);
}

bool readOwnFormatQuest(const QString& path, Quest& quest, Stories stories, const RoomSink& sink)
{
    return readSqliteQuestAlongside(path, quest, stories, sink);
}

void tellRooms(const Quest& quest, const RoomSink& sink)
{
    sink.begin(quest.roomCount());
    for (const Room& room : quest.rooms)
        sink.room(room);
}

} // namespace virn
