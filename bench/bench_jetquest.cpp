// Opening the 3,000-room quest in the older Access format and showing room 3,000, against the
// same on the same quest converted to our own format.
#include "benchquest.h"
#include "jetfile.h"

#include <benchmark/benchmark.h>

#include <QFile>

using namespace virn;
using virn::bench::SilentView;

namespace {

const QString kFixture = testing::fixtureDir() + QStringLiteral("/legacy/legacy-jet4-large.mdb");

// Two folders holding the same quest, the original and a converted copy.
struct Folders
{
    testing::TempQuestDir jet{testing::TempQuestDir::Entry::StayOut};
    testing::TempQuestDir own{testing::TempQuestDir::Entry::StayOut};
    Folders()
    {
        QFile::copy(kFixture, jet.filePath("data.mdb"));
        QFile::copy(kFixture, own.filePath("data.mdb"));
        jetfile::convertToQuestFile(own.filePath("data.mdb"));
    }
};

Folders& folders()
{
    static Folders f;
    return f;
}

void openAndShowLast(benchmark::State& state, const testing::TempQuestDir& dir)
{
    QDir::setCurrent(dir.path());
    for (auto _ : state) {
        SilentView view;
        ClassicRandom random;
        Game game(view, random);
        view.onClick = [&](int n) { game.PickChoice(n); };
        game.StartGame();
        game.GoToRoom(3000);
        benchmark::DoNotOptimize(view.GetTitle());
        game.StopGame();
    }
}

void BM_OpenAndShowRoom3000_Jet(benchmark::State& state)
{
    openAndShowLast(state, folders().jet);
}

void BM_OpenAndShowRoom3000_OwnFormat(benchmark::State& state)
{
    openAndShowLast(state, folders().own);
}

} // namespace

BENCHMARK(BM_OpenAndShowRoom3000_Jet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndShowRoom3000_OwnFormat)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
