// The editor's write while the player has the quest file open, as figures against a baseline
// measured in the same run: a write while no read is under way (BM_WriteWithNoPlayer, and
// measured again in each benchmark for its "x_baseline" ratios). Between two of the player's reads
// a write should cost what the baseline does; a write that meets a read under way waits for it,
// goes through as soon as the read ends, and gives up after the file's busy timeout.
#include "clientcursor.h"
#include "datacontrol.h"
#include "roomtable.h"
#include "tempquest.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <memory>
#include <thread>

using namespace virn;
using namespace virn::editor;

namespace {

constexpr auto kReadUnderWay = std::chrono::milliseconds(200);

// A quest of two rooms in a fresh folder, which the editor's cursor holds.
struct EditedQuest
{
    EditedQuest()
    {
        dir.createQuest(QStringLiteral(
            "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
            "('Комната 1', 'История', 'Вперёд', 'non', 'non', 'non', '% 2', '', '', '', 'non', ''),"
            "('Комната 2', 'История', 'Назад', 'non', 'non', 'non', '% 1', '', '', '', 'non', "
            "'');"));
        cursor = std::make_unique<ClientCursor>(std::make_unique<RoomTable>(
            DataControl::kDefaultConnectionString, DataControl::kRecordSource));
    }

    // One change of room 1, written.
    void write(int n)
    {
        cursor->setValue(QStringLiteral("capt"), QStringLiteral("Правка %1").arg(n));
        cursor->UpdateBatch(Affect::All);
    }

    SQLite::Database player() const
    {
        return {QFile::encodeName(dir.filePath()).toStdString(), SQLite::OPEN_READONLY};
    }

    // The milliseconds of one write while no read is under way, measured now: the baseline that
    // the figures of the other benchmarks are given against.
    double baselineMs()
    {
        constexpr int kWrites = 50;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kWrites; ++i)
            write(-i);
        return static_cast<double>(timer.nsecsElapsed()) / 1e6 / kWrites;
    }

    testing::TempQuestDir dir;
    std::unique_ptr<ClientCursor> cursor;
};

// The baseline: nobody else has the file open.
void BM_WriteWithNoPlayer(benchmark::State& state)
{
    EditedQuest quest;
    int n = 0;
    for (auto _ : state)
        quest.write(++n);
}

// The player has the file open and has read a field; its read has ended.
void BM_WriteBetweenThePlayersReads(benchmark::State& state)
{
    EditedQuest quest;
    SQLite::Database player = quest.player();
    SQLite::Statement read(player, "SELECT capt FROM virn WHERE ID = 1");
    const double baseline = quest.baselineMs();
    QElapsedTimer writing;
    qint64 writingNs = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        read.executeStep();
        read.reset();
        state.ResumeTiming();
        writing.start();
        quest.write(++n);
        writingNs += writing.nsecsElapsed();
    }
    state.counters["x_baseline"] =
        static_cast<double>(writingNs) / 1e6 / static_cast<double>(state.iterations()) / baseline;
}

// A read under way ends after kReadUnderWay; the figure "after_read_ms" is how long the
// write took beyond that: how soon the waiting write notices that the file is free.
void BM_WriteWaitingForARead(benchmark::State& state)
{
    EditedQuest quest;
    SQLite::Database player = quest.player();
    SQLite::Statement read(player, "SELECT capt FROM virn WHERE ID = 1");
    const double baseline = quest.baselineMs();
    int n = 0;
    double beyond = 0;
    for (auto _ : state) {
        read.executeStep();
        QElapsedTimer timer;
        timer.start();
        std::thread reader([&read] {
            std::this_thread::sleep_for(kReadUnderWay);
            read.reset();
        });
        quest.write(++n);
        beyond += static_cast<double>(timer.elapsed()) - static_cast<double>(kReadUnderWay.count());
        reader.join();
    }
    state.counters["after_read_ms"] =
        benchmark::Counter(beyond, benchmark::Counter::kAvgIterations);
    state.counters["after_read_x_baseline"] =
        beyond / static_cast<double>(state.iterations()) / baseline;
}

// A read that never ends while the write waits: the write gives up after the busy timeout,
// "gave_up_after_s" (a few seconds, so the author is not kept waiting long).
void BM_WriteGivingUpOnAReadThatLasts(benchmark::State& state)
{
    EditedQuest quest;
    SQLite::Database player = quest.player();
    SQLite::Statement read(player, "SELECT capt FROM virn WHERE ID = 1");
    const double baseline = quest.baselineMs();
    double waited = 0;
    int n = 0;
    for (auto _ : state) {
        read.executeStep();
        QElapsedTimer timer;
        timer.start();
        try {
            quest.write(++n);
            state.SkipWithError("the write went through a read under way");
        } catch (const RuntimeError&) {
        }
        waited += static_cast<double>(timer.elapsed()) / 1000.0;
        read.reset();
    }
    state.counters["gave_up_after_s"] =
        benchmark::Counter(waited, benchmark::Counter::kAvgIterations);
    state.counters["gave_up_x_baseline"] =
        waited * 1000.0 / static_cast<double>(state.iterations()) / baseline;
}

} // namespace

BENCHMARK(BM_WriteWithNoPlayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBetweenThePlayersReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWaitingForARead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WriteGivingUpOnAReadThatLasts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
