// Opening the 3,000-room quest in the older Access format and showing room 3,000, against the
// same on the same quest converted to our own format; and the parts of the first: starting the
// reader program, its reading, the decoding of its message.
#include "benchquest.h"
#include "jetextraction.h"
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

QByteArray fixtureBytes()
{
    QFile file(kFixture);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A Jet file's first page and a little more: a file the programs take for a Jet file and the
// reader program refuses at once.
struct CutFile
{
    testing::TempQuestDir dir{testing::TempQuestDir::Entry::StayOut};
    CutFile()
    {
        QFile cut(dir.filePath("data.mdb"));
        cut.open(QIODevice::WriteOnly);
        cut.write(fixtureBytes().left(4096 + 100));
    }
};

void readRefused(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        try {
            jetfile::readTable(path, "virn");
        } catch (const RuntimeError&) {
        }
    }
}

// The same way of starting a program with /bin/true in the reader's place: what starting any
// program costs here.
void BM_ProcessStartFloor(benchmark::State& state)
{
    const CutFile cut;
    const QString reader = jetfile::detail::readerProgram();
    jetfile::detail::setReaderProgram(QStringLiteral("/bin/true"));
    readRefused(state, cut.dir.filePath("data.mdb"));
    jetfile::detail::setReaderProgram(reader);
}

// The reader program started on that file: the cost of starting it.
void BM_ReaderProgramStartOnly(benchmark::State& state)
{
    const CutFile cut;
    readRefused(state, cut.dir.filePath("data.mdb"));
}

// readTable() whole: the reader program and the decoding of its message.
void BM_ReadTable_Jet(benchmark::State& state)
{
    const QString path = folders().jet.filePath("data.mdb");
    for (auto _ : state)
        benchmark::DoNotOptimize(jetfile::readTable(path, "virn"));
}

// What the reader program does after it started: libmdb's reading and the message.
void BM_ExtractInProcess(benchmark::State& state)
{
    const QByteArray file = fixtureBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            jetfile::detail::extractTable(file.constData(), std::size_t(file.size()), "virn"));
}

// The caller's decoding of the message into the table.
void BM_DecodeMessage(benchmark::State& state)
{
    const QByteArray file = fixtureBytes();
    const QByteArray message =
        jetfile::detail::extractTable(file.constData(), std::size_t(file.size()), "virn");
    for (auto _ : state)
        benchmark::DoNotOptimize(jetfile::detail::decodeTable(message, "data.mdb"));
}

} // namespace

BENCHMARK(BM_OpenAndShowRoom3000_Jet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndShowRoom3000_OwnFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderProgramStartOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTable_Jet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMessage)->Unit(benchmark::kMillisecond);
// Last: its large buffers in this process change how fast the others allocate.
BENCHMARK(BM_ExtractInProcess)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
