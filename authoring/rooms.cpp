#include "rooms.h"

#include "actionmatch.h"
#include "commandline.h"
#include "commands.h"
#include "queststore.h"
#include "questtable.h"
#include "roomgraph.h"
#include "runtimeerror.h"
#include "sqliterowsource.h"

#include <QFileInfo>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace virn::authoring {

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
    const QString id = QStringLiteral("ID");
    const QString capt = QStringLiteral("capt");
    const QString hist = QStringLiteral("hist");
    const std::array<QString, 4> q = {QStringLiteral("q1"), QStringLiteral("q2"),
                                      QStringLiteral("q3"), QStringLiteral("q4")};
    const std::array<QString, 4> d = {QStringLiteral("d1"), QStringLiteral("d2"),
                                      QStringLiteral("d3"), QStringLiteral("d4")};
    const QString thing = QStringLiteral("thing");
    const QString dthing = QStringLiteral("dthing");
    while (!store.Eof()) {
        Room room;
        room.number = quest.roomCount() + 1;
        room.id = store.FieldValue(id);
        room.capt = store.FieldValue(capt);
        room.hist = store.FieldValue(hist);
        for (size_t n = 0; n < 4; ++n) {
            room.captions[n] = store.FieldValue(q[n]);
            room.scripts[n] = store.FieldValue(d[n]);
        }
        room.thing = store.FieldValue(thing);
        room.dthing = store.FieldValue(dthing);
        quest.rooms.push_back(std::move(room));
        store.Move(1);
    }
    return quest;
}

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
bool readSqliteQuest(const QString& path, Quest& quest, const ReadProgress* progress)
{
    using RawField = SqliteRowSource::RawField;
    try {
        SqliteRowSource source(path, questtable::kTableName);
        // Of the story only whether it is null: a long story is not copied out of the file.
        const QStringList& names = questtable::fieldNames();
        const QStringList presenceOnly{QStringLiteral("hist")};
        const auto column = [&names](const char* name) {
            return size_t(names.indexOf(QLatin1String(name)));
        };
        const size_t id = column("ID");
        const size_t capt = column("capt");
        const size_t hist = column("hist");
        const size_t thing = column("thing");
        const size_t dthing = column("dthing");
        const std::array<size_t, 4> q = {column("q1"), column("q2"), column("q3"), column("q4")};
        const std::array<size_t, 4> d = {column("d1"), column("d2"), column("d3"), column("d4")};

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
        std::array<Previous, 13> previous;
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
            room.id = text(fields[id]);
            room.capt = text(fields[capt]);
            room.hist = fields[hist].isNull ? NullableText() : NullableText(QString());
            for (size_t n = 0; n < 4; ++n) {
                room.captions[n] = pooled(fields, q[n]);
                room.scripts[n] = text(fields[d[n]]);
            }
            room.thing = pooled(fields, thing);
            room.dthing = pooled(fields, dthing);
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
bool readSqliteQuestAlongside(const QString& path, Quest& quest, const RoomSink& sink)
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
        const bool read = readSqliteQuest(path, quest, &progress);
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

// Tells `sink` of the rooms of a quest read whole.
void tell(const Quest& quest, const RoomSink& sink)
{
    sink.begin(quest.roomCount());
    for (const Room& room : quest.rooms)
        sink.room(room);
}

} // namespace

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Below this an array is left to the ordinary allocator.
constexpr size_t kLargeArray = kHugePage;

} // namespace

void* allocateLargeArray(size_t bytes)
{
    if (bytes < kLargeArray)
        return ::operator new(bytes);
    const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, length);
    if (memory == nullptr)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages to give, the memory works as it is.
    ::madvise(memory, length, MADV_HUGEPAGE);
#endif
    return memory;
}

void freeLargeArray(void* memory, size_t bytes) noexcept
{
    if (bytes < kLargeArray)
        ::operator delete(memory);
    else
        std::free(memory);
}

namespace {

// Characters per block: a few hundred rooms' worth. A longer text has a block of its own.
constexpr qsizetype kTextBlock = qsizetype(1) << 16;

} // namespace

char16_t* TextStore::room(qsizetype size)
{
    if (size > m_left) {
        const qsizetype length = std::max(size, kTextBlock);
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(length)));
        m_free = m_blocks.back().get();
        m_left = length;
    }
    return m_free;
}

QString TextStore::commit(const char16_t* start, qsizetype size)
{
    m_free += size;
    m_left -= size;
    return QString::fromRawData(reinterpret_cast<const QChar*>(start), size);
}

namespace {

// Decodes well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF) into
// `out`, which has room for `size` characters, and gives the number of characters; nothing at
// the first byte that is not well formed, and for a byte order mark at the start. Quest texts are
// Russian: two bytes a letter, which this decodes in a few steps where the general decoder sets up
// a conversion for each text.
std::optional<qsizetype> decodeWellFormed(const unsigned char* in, qsizetype size, char16_t* out)
{
    const auto continuation = [&](qsizetype at) { return at < size && (in[at] & 0xC0) == 0x80; };
    // QString::fromUtf8 drops a byte order mark at the start.
    if (size >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF)
        return std::nullopt;
    qsizetype written = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out[written++] = lead;
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (!continuation(i + 1))
                return std::nullopt;
            out[written++] = char16_t((lead & 0x1F) << 6 | (in[i + 1] & 0x3F));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (!continuation(i + 1) || !continuation(i + 2))
                return std::nullopt;
            const char32_t code =
                (lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F);
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                return std::nullopt;
            out[written++] = char16_t(code);
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
                return std::nullopt;
            const char32_t code = (lead & 0x07) << 18 | (in[i + 1] & 0x3F) << 12 |
                                  (in[i + 2] & 0x3F) << 6 | (in[i + 3] & 0x3F);
            if (code < 0x10000 || code > 0x10FFFF)
                return std::nullopt;
            // Four bytes give two UTF-16 units: never more units than bytes.
            out[written++] = QChar::highSurrogate(code);
            out[written++] = QChar::lowSurrogate(code);
            i += 4;
        } else {
            return std::nullopt;
        }
    }
    return written;
}

} // namespace

QString TextStore::fromUtf8(const char* bytes, qsizetype size)
{
    if (size <= 0)
        return QString();
    // Never more characters than bytes.
    char16_t* const start = room(size);
    if (const auto length =
            decodeWellFormed(reinterpret_cast<const unsigned char*>(bytes), size, start))
        return commit(start, *length);
    // Anything else exactly as QString::fromUtf8 has it: one replacement character for each
    // stretch that is not UTF-8.
    const QString decoded = QString::fromUtf8(bytes, size);
    std::copy_n(reinterpret_cast<const char16_t*>(decoded.constData()), decoded.size(), start);
    return commit(start, decoded.size());
}

QString TextStore::number(qint64 value)
{
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return fromUtf8(digits.data(), result.ptr - digits.data());
}

bool Room::offers(int n) const
{
    const NullableText& caption = captions.at(static_cast<size_t>(n - 1));
    return caption && *caption != questtable::kNoChoice;
}

QString Room::idText() const
{
    return id ? *id : QStringLiteral("пусто");
}

QString Room::title() const
{
    return capt.value_or(QString());
}

QString scriptField(int source)
{
    return scriptFieldOf(source);
}

Quest readQuest(const QString& path)
{
    return readQuest(path, RoomSink());
}

Quest readQuest(const QString& path, const RoomSink& sink)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A file in our own format that reads whole needs no store: the store would open the same
    // table through the same row source, and only its errors are wanted, when the reading fails.
    if (questtable::detectFormat(absolute) == questtable::FileFormat::Sqlite) {
        Quest quest;
        quest.fileName = path;
        if (sink ? readSqliteQuestAlongside(absolute, quest, sink)
                 : readSqliteQuest(absolute, quest, nullptr))
            return quest;
    }
    QuestStore store;
    const auto attempt = [&](const QString& connection) {
        store.Open(connectionTo(connection, absolute));
        if (!store.Eof() && questtable::detectFormat(absolute) == questtable::FileFormat::Sqlite) {
            Quest whole;
            whole.fileName = path;
            if (readSqliteQuest(absolute, whole, nullptr))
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
        tell(quest, sink);
    return quest;
}

} // namespace virn::authoring

namespace virn::authoring {

namespace {

QString whereTo(std::span<const Exit> exits, int source)
{
    QStringList targets;
    for (const Exit& exit : exits) {
        if (exit.source != source)
            continue;
        QString target = QString::number(exit.to);
        if (exit.way == Way::FirstAlternative || exit.way == Way::SecondAlternative)
            target += QStringLiteral(" (rand)");
        else if (exit.way == Way::RandomRoom)
            target += QStringLiteral(" (rndm)");
        if (exit.ends)
            target += QStringLiteral(", конец игры");
        if (!targets.contains(target))
            targets << target;
    }
    if (targets.isEmpty())
        return QStringLiteral("— игрок остаётся в комнате");
    return QStringLiteral("→ ") + targets.join(QStringLiteral(" или "));
}

} // namespace

QString roomList(const Quest& quest)
{
    const RoomGraph graph = buildGraph(quest);
    QString text;
    for (const Room& room : quest.rooms) {
        const auto i = size_t(room.number - 1);
        text += QString::number(room.number) + u'.';
        if (!room.title().isEmpty())
            text += u' ' + room.title();
        text += QStringLiteral(" (ID %1)").arg(room.idText());
        if (graph.ending[i])
            text += QStringLiteral(" — концовка");
        if (!graph.reachable[i])
            text += QStringLiteral(" — недостижима из комнаты 1");
        text += u'\n';
        const std::array<bool, 5> runs = runnableActions(room);
        for (int n = 1; n <= 4; ++n) {
            if (!room.offers(n))
                continue;
            text += QStringLiteral("   %1) «%2» %3%4\n")
                        .arg(n)
                        .arg(*room.captions[size_t(n - 1)])
                        .arg(whereTo(graph.exitsOf(room.number), n))
                        .arg(runs[size_t(n)] ? QString()
                                             : QStringLiteral(" (не выполняется: такая же надпись "
                                                              "выше)"));
        }
        if (room.thing && *room.thing != questtable::kNoChoice) {
            text += QStringLiteral("   секретное действие «%1» %2\n")
                        .arg(*room.thing)
                        .arg(runs[0] ? whereTo(graph.exitsOf(room.number), 0)
                                     : QStringLiteral("не выполняется: совпадает с надписью "
                                                      "выбора"));
        }
    }
    return text;
}

int runRooms(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("rooms"), QStringLiteral("[ФАЙЛ]"),
                     QStringLiteral("Выводит комнаты квеста по порядку с номерами, которыми их "
                                    "называют сценарии: ID,\nназвание, показанные выборы и куда "
                                    "они ведут, секретное действие, концовки.\n%1")
                         .arg(kQuestFileHelp));
    if (const auto status = line.parse(arguments))
        return *status;
    const auto quest = openQuest(line.questFile());
    if (!quest)
        return kExitUsage;
    writeOut(roomList(*quest));
    return kExitOk;
}

} // namespace virn::authoring
