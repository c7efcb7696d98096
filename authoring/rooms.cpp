#include "rooms.h"

#include "commandline.h"
#include "commands.h"
#include "queststore.h"
#include "questtable.h"
#include "roomgraph.h"
#include "runtimeerror.h"
#include "sqlitefile.h"
#include "sqliterowsource.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/mman.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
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

// The text of UTF-8 bytes. Numbers, IDs and most scripts are ASCII, whose bytes are their
// characters: those skip the general decoder.
QString fromUtf8(const char* bytes, int size)
{
    for (int i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return QString::fromUtf8(bytes, size);
    }
    return size == 0 ? QString::fromUtf8(bytes, size) : QString::fromLatin1(bytes, size);
}

// Shared copies of the short texts that repeat from room to room (the choices' captions, the
// marker "non", the secret actions): one string serves every room that has it, which saves
// its conversion and its memory, and lets the check lower-case it once.
class TextPool
{
public:
    QString text(const char* bytes, int size)
    {
        if (size == 0 || size > kLongest)
            return fromUtf8(bytes, size);
        const std::string_view key(bytes, size_t(size));
        const auto found = m_texts.find(key);
        if (found != m_texts.end())
            return found->second;
        QString text = fromUtf8(bytes, size);
        if (m_texts.size() < kMostTexts)
            m_texts.emplace(std::string(key), text);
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
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

// The fields of every room of a file in our own format, read in one pass inside one read
// transaction, in the room order of the engine's own row source. The store reads a field at a
// time, each in a transaction of its own, which is far too slow for a whole large quest.
// Gives nothing when the file does not read this way; the store then reads it and reports.
std::optional<Quest> readSqliteQuest(const QString& path, const QString& fileName)
{
    try {
        SqliteRowSource source(path, questtable::kTableName);
        const std::vector<qint64> keys = source.rowKeys();
        // One connection used by this thread alone: no locking of SQLite's own at every column.
        SQLite::Database db(QFile::encodeName(path).toStdString(),
                            SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        db.exec("PRAGMA mmap_size = 268435456");
        // Bracketed names: a missing column fails here and the store's reading reports it.
        // Of the story only whether it is null: a long story is not copied out of the file.
        QStringList columns;
        for (const QString& name : questtable::fieldNames()) {
            columns << (name == u"hist" ? sqlitefile::quoted(name) + QStringLiteral(" IS NULL")
                                        : sqlitefile::quoted(name));
        }
        const QByteArray sql = ("SELECT rowid, " + columns.join(QLatin1Char(',')) + " FROM " +
                                sqlitefile::quoted(questtable::kTableName) + " ORDER BY rowid")
                                   .toUtf8();
        // SQLite's own calls: each column is read once, without the copies and the shared
        // owner that the wrapper's column objects carry.
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(db.getHandle(), sql.constData(), int(sql.size()), &prepared,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(prepared);
            return std::nullopt;
        }
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(prepared,
                                                                         sqlite3_finalize);
        TextPool pool;
        // Per pooled column, the text of the row before: a caption repeated room after room is
        // taken over without a look-up.
        struct Previous
        {
            std::string bytes;
            QString text;
        };
        std::array<Previous, 14> previous;
        // The texts as the store gives them: the bytes that SQLite hands out for the value.
        const auto text = [&rows](int column) -> NullableText {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), column));
            // No bytes: a null, or an empty text.
            if (bytes == nullptr && sqlite3_column_type(rows.get(), column) == SQLITE_NULL)
                return std::nullopt;
            return fromUtf8(bytes, sqlite3_column_bytes(rows.get(), column));
        };
        const auto pooled = [&rows, &pool, &previous](int column) -> NullableText {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), column));
            // No bytes: a null, or an empty text.
            if (bytes == nullptr && sqlite3_column_type(rows.get(), column) == SQLITE_NULL)
                return std::nullopt;
            const int size = sqlite3_column_bytes(rows.get(), column);
            Previous& before = previous[size_t(column)];
            if (size > 0 && before.bytes == std::string_view(bytes, size_t(size)))
                return before.text;
            QString text = pool.text(bytes, size);
            if (size > 0) {
                before.bytes.assign(bytes, size_t(size));
                before.text = text;
            }
            return text;
        };
        Quest quest;
        quest.fileName = fileName;
        quest.rooms.reserve(keys.size());
        // Columns: rowid, then ID, capt, whether hist is null, q1..q4, d1..d4, thing, dthing. The
        // rows must come in the engine's order, key for key.
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
            if (quest.rooms.size() >= keys.size() ||
                sqlite3_column_int64(rows.get(), 0) != keys[quest.rooms.size()])
                return std::nullopt;
            Room& room = quest.rooms.emplace_back();
            room.number = quest.roomCount();
            room.id = text(1);
            room.capt = text(2);
            room.hist =
                sqlite3_column_int(rows.get(), 3) != 0 ? NullableText() : NullableText(QString());
            for (int n = 0; n < 4; ++n) {
                room.captions[size_t(n)] = pooled(4 + n);
                room.scripts[size_t(n)] = text(8 + n);
            }
            room.thing = pooled(12);
            room.dthing = pooled(13);
        }
        if (step != SQLITE_DONE || quest.rooms.size() != keys.size())
            return std::nullopt;
        return quest;
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
    static const std::array<QString, 5> names = {QStringLiteral("dthing"), QStringLiteral("d1"),
                                                 QStringLiteral("d2"), QStringLiteral("d3"),
                                                 QStringLiteral("d4")};
    return names.at(static_cast<size_t>(source));
}

Quest readQuest(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A file in our own format that reads whole needs no store: the store would open the same
    // table through the same row source, and only its errors are wanted, when the reading fails.
    if (questtable::detectFormat(absolute) == questtable::FileFormat::Sqlite) {
        if (auto whole = readSqliteQuest(absolute, path))
            return std::move(*whole);
    }
    QuestStore store;
    const auto attempt = [&](const QString& connection) {
        store.Open(connectionTo(connection, absolute));
        if (!store.Eof() && questtable::detectFormat(absolute) == questtable::FileFormat::Sqlite) {
            if (auto whole = readSqliteQuest(absolute, path))
                return std::move(*whole);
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
