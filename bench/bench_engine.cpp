// The store and the script interpreter: opening a quest, reaching a room by number, and running
// long scripts.
#include "benchquest.h"
#include "wiredgame.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <array>
#include <map>
#include <memory>
#include <string>

using namespace virn;
using virn::bench::QuestFolder;
using virn::bench::SilentView;

namespace {

QuestFolder& questOf(int rooms)
{
    static std::map<int, std::unique_ptr<QuestFolder>> folders;
    auto& folder = folders[rooms];
    if (!folder)
        folder = std::make_unique<QuestFolder>(rooms);
    QDir::setCurrent(QFileInfo(folder->filePath()).path());
    return *folder;
}

struct Player : testing::WiredGame<SilentView, ClassicRandom>
{
    Player() { game.StartGame(); }
};

void BM_Open(benchmark::State& state)
{
    questOf(static_cast<int>(state.range(0)));
    QuestStore store;
    for (auto _ : state)
        store.Open(QuestStore::kConnection40);
}

// The baseline for opening: a plain query that reads every key of the same file.
void BM_PlainSqliteReadAllIds(benchmark::State& state)
{
    const QuestFolder& folder = questOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SQLite::Database db(folder.filePath().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement all(db, "SELECT ID FROM virn");
        int64_t sum = 0;
        while (all.executeStep())
            sum += all.getColumn(0).getInt64();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_GoToRoom(benchmark::State& state)
{
    const int rooms = static_cast<int>(state.range(0));
    const auto room = static_cast<qint16>(state.range(1));
    questOf(rooms);
    Player player;
    for (auto _ : state)
        player.game.GoToRoom(room);
}

// The baseline for reaching a room: a plain prepared query that reads the thirteen fields of
// one row by its key from the same file.
void BM_PlainSqliteReadRoom(benchmark::State& state)
{
    const QuestFolder& folder = questOf(static_cast<int>(state.range(0)));
    SQLite::Database db(folder.filePath().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement read(db, "SELECT ID, capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, "
                               "dthing FROM virn WHERE rowid = ?");
    std::array<std::string, 13> fields;
    for (auto _ : state) {
        read.reset();
        read.bind(1, static_cast<int64_t>(state.range(1)));
        if (read.executeStep()) {
            for (int i = 0; i < 13; ++i)
                fields[static_cast<size_t>(i)] = read.getColumn(i).getString();
        }
        benchmark::DoNotOptimize(fields);
    }
}

QString scriptOf(int statements)
{
    QString script;
    for (int i = 0; i < statements; ++i)
        script += QStringLiteral("msg \"шаг\";");
    return script.left(script.size() - 1);
}

void BM_RunScript(benchmark::State& state)
{
    questOf(10);
    Player player;
    const QString script = scriptOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        player.game.RunScript(script);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Open)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteReadAllIds)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
// Quests of 10, 1,000 and 32,767 rooms, each reached at its second and at its last room.
void roomsAndRoom(benchmark::internal::Benchmark* benchmark)
{
    for (const int rooms : {10, 1000, 32767})
        benchmark->Args({rooms, 2})->Args({rooms, rooms});
}

BENCHMARK(BM_GoToRoom)->Apply(roomsAndRoom)->Unit(benchmark::kMicrosecond);
// Reaching a room reads its row in one query, afresh at every display: the goal is within 5 x
// the plain read of the same row.
BENCHMARK(BM_PlainSqliteReadRoom)->Apply(roomsAndRoom)->Unit(benchmark::kMicrosecond);
// 32,767 statements is the largest script before the statement count overflows. Linear time
// makes it about 33 x the time of 1,000; the goal is within 40 x.
BENCHMARK(BM_RunScript)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
