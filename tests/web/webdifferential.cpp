// The desktop side of the differential test of the web runtime: plays quests on the real
// engine with a recording view and fixed clock readings, writes each quest (as published),
// the inputs and the trace of every game, and has the web runtime under node play the same
// and compare. A difference fails with the quest, the inputs and the first differing step.

#include "enginequests.h"
#include "game.h"
#include "questbuilder.h"
#include "questreading.h"
#include "randomsource.h"
#include "recordingview.h"
#include "runtimeerror.h"
#include "scriptgenerator.h"
#include "tempquest.h"
#include "webquest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <span>
#include <vector>

using namespace virn;
using namespace virn::testing;

namespace {

// A recording view that also records what the engine reads from the window, in order, and
// when a message has been closed.
class TracingView : public RecordingView
{
public:
    void ShowMessage(const QString& text) override
    {
        RecordingView::ShowMessage(text);
        calls << QStringLiteral("MessageClosed()");
    }
    QString GetTitle() const override
    {
        m_trace << QStringLiteral("GetTitle()");
        return RecordingView::GetTitle();
    }
    QString GetChoiceCaption(int n) const override
    {
        m_trace << QStringLiteral("GetChoiceCaption(%1)").arg(n);
        return RecordingView::GetChoiceCaption(n);
    }
    QString GetActionText() const override
    {
        m_trace << QStringLiteral("GetActionText()");
        return RecordingView::GetActionText();
    }

private:
    QStringList& m_trace = calls;
};

// The classic generator reseeded from given clock readings in turn, its draws recorded.
class ClockedRandom : public ClassicRandom
{
public:
    std::vector<float> readings;
    QStringList* trace = nullptr;

    void Reseed() override
    {
        const float seconds = readings.at(m_next++ % readings.size());
        *trace << QStringLiteral("Reseed(%1)").arg(double(seconds), 0, 'g', 9);
        reseedFrom(seconds);
    }
    float Draw(float x) override
    {
        const float r = ClassicRandom::Draw(x);
        *trace << QStringLiteral("Draw(%1)=%2").arg(double(x)).arg(qint64(double(r) * 16777216.0));
        return r;
    }

private:
    size_t m_next = 0;
};

struct Input
{
    enum Kind
    {
        Click,
        Type,
        Go,
        New
    } kind;
    int n = 0;
    QString text;
};

struct Figures
{
    qint64 quests = 0;
    qint64 games = 0;
    qint64 steps = 0;
    qint64 operations = 0;
    qint64 nanoseconds = 0;
};

// Texts for captions, secret actions and typing: Cyrillic with ё, letters whose lower case
// differs between Qt and browsers (final sigma, dotted I, letters newer than Qt's tables),
// letters beyond the first plane, markup, spaces, line breaks of each kind and "non".
const QString kTexts[] = {
    QStringLiteral("Открыть\nдверь"),
    QStringLiteral("открыть\nДВЕРЬ"),
    QStringLiteral("Два\r\nслова"),
    QStringLiteral("Два\rслова"),
    QStringLiteral("\r\n"),
    QStringLiteral("Идти"),
    QStringLiteral("идти"),
    QStringLiteral("ИДТИ"),
    QStringLiteral("Ёлка"),
    QStringLiteral("ёлка"),
    QStringLiteral("ЁЛКА"),
    QStringLiteral("Дверь"),
    QStringLiteral("non"),
    QStringLiteral("Non"),
    QStringLiteral("NON"),
    QString(),
    QStringLiteral(" "),
    QStringLiteral("a"),
    QStringLiteral("A"),
    QStringLiteral("Straße"),
    QStringLiteral("ΟΔΟΣ"),
    QStringLiteral("οδος"),
    QStringLiteral("οδοσ"),
    QStringLiteral("İstanbul"),
    QStringLiteral("i\u0307stanbul"),
    QStringLiteral("\u01C5"),
    QStringLiteral("\u212A"),
    QStringLiteral("k"),
    QStringLiteral("\u2126"),
    QStringLiteral("ω"),
    QStringLiteral("\u1C89"),
    QStringLiteral("\u1C8A"),
    QStringLiteral("\uA7CB"),
    QString::fromUtf8("\xF0\x90\x90\x80\xF0\x90\x90\x81"), // Deseret capitals
    QString::fromUtf8("\xF0\x90\x90\xA8\xF0\x90\x90\xA9"),
    QString::fromUtf8("\xF0\x90\xB5\x90"), // a capital that Qt's tables do not know
    QStringLiteral("msg"),
    QStringLiteral("2,5"),
    QStringLiteral("x y"),
    QStringLiteral("a;b"),
    QStringLiteral("\"q\""),
    QStringLiteral("<b>&amp;</b>"),
};

const QString kStories[] = {
    QStringLiteral("История"),
    QStringLiteral("Строка 1\r\nСтрока 2\nСтрока 3\r"),
    QStringLiteral("</script><!-- <script>alert(1)</script>"),
    QStringLiteral("<img src=x onerror=alert(1)> &lt; &amp;"),
    QStringLiteral("Раз\u2028два\u2029три"),
    QString(),
};

const QString kTitles[] = {QStringLiteral("Комната"), QStringLiteral("Зал «Ё»"), QString(),
                           QStringLiteral("</title><script>")};

// Pieces of scripts for the generator: commands in any case, arguments with signs, spaces,
// both decimal separators, words, quotes, semicolons and commas.
const QString kScriptPieces[] = {"% ",
                                 "%",
                                 "msg ",
                                 "MSG ",
                                 "rndm ",
                                 "Rndm ",
                                 "rand ",
                                 "RAND ",
                                 "end ",
                                 "End ",
                                 "1",
                                 "2",
                                 "3",
                                 "4",
                                 "7",
                                 "0",
                                 "-1",
                                 "+2",
                                 " ",
                                 ";",
                                 "; ",
                                 ",",
                                 "\"",
                                 "2,5",
                                 "1.5",
                                 "3,5",
                                 "2.5",
                                 "0,5",
                                 "-0.5",
                                 "32767",
                                 "32768",
                                 "-32768",
                                 "-32769",
                                 "99999",
                                 "00002",
                                 "abc",
                                 "ё",
                                 "Привет",
                                 "1e2",
                                 "٫5",
                                 "xyz ",
                                 "%1 ",
                                 "1,2,3",
                                 "\"a,b,c\"",
                                 "\"% 2,% 3\"",
                                 "\"msg а;б\"",
                                 "\"end 2,% 1\"",
                                 "\"% 1,end 3\"",
                                 "\"rndm 1,msg Ё\"",
                                 "\"msg  с пробелами  \""};

const QString kArgumentPieces[] = {"1", "2", "3", "4", "5", "6", "0",  "-",     "+",   " ",
                                   ",", ".", "5", "9", "Ё", "x", "00", "32768", "1,5", "2.5"};

const QString kCommands[] = {"%", "%", "%", "%", "msg", "Msg", "rndm", "rand", "end", "END"};

template <typename T, size_t N> const T& pick(std::mt19937& random, const T (&items)[N])
{
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

bool chance(std::mt19937& random, double p)
{
    return std::bernoulli_distribution(p)(random);
}

QString generatedStatement(std::mt19937& random, int rooms)
{
    const QString& command = pick(random, kCommands);
    QString argument;
    const auto room = [&] {
        return QString::number(std::uniform_int_distribution<int>(0, rooms + 1)(random));
    };
    if (command == u"rand") {
        // Mostly two moves; also one, three (error 9), an ending, or pieces at random.
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
            argument = QStringLiteral("\"% %1\"").arg(room());
            break;
        case 1:
            argument = QStringLiteral("\"% %1,% %2,% %3\"").arg(room(), room(), room());
            break;
        case 2:
            argument = QStringLiteral("\"end %1,% %2\"").arg(room(), room());
            break;
        case 3:
            argument = generatedScript(random, kScriptPieces, 4);
            break;
        default:
            argument = QStringLiteral("\"% %1,% %2\"").arg(room(), room());
        }
    } else if (command.compare(u"msg", Qt::CaseInsensitive) == 0) {
        argument = pick(random, kTexts);
    } else if (chance(random, 0.7)) {
        argument = room();
    } else {
        argument = generatedScript(random, kArgumentPieces, 3);
    }
    return command + QLatin1Char(' ') + argument;
}

// A script: statements that move between the rooms, or pieces put together at random.
QString generatedRoomScript(std::mt19937& random, int rooms)
{
    if (chance(random, 0.35))
        return generatedScript(random, kScriptPieces, 8);
    QStringList statements;
    for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; --i)
        statements << generatedStatement(random, rooms);
    return statements.join(chance(random, 0.5) ? QStringLiteral("; ") : QStringLiteral(";"));
}

std::optional<QString> maybeNull(std::mt19937& random, QString text, double nullChance = 0.03)
{
    if (chance(random, nullChance))
        return std::nullopt;
    return text;
}

std::vector<RoomRow> generatedQuest(std::mt19937& random)
{
    const int rooms = chance(random, 0.02) ? 0 : std::uniform_int_distribution<int>(1, 6)(random);
    std::vector<RoomRow> rows(static_cast<size_t>(rooms));
    for (RoomRow& row : rows) {
        row.capt = maybeNull(random, pick(random, kTitles), 0.1);
        row.hist = maybeNull(random, pick(random, kStories));
        for (int n = 0; n < 4; ++n) {
            row.q[n] = maybeNull(random, chance(random, 0.3) ? QStringLiteral("non")
                                                             : pick(random, kTexts));
            row.d[n] = maybeNull(random, generatedRoomScript(random, rooms));
        }
        row.thing =
            maybeNull(random, chance(random, 0.3) ? QStringLiteral("non") : pick(random, kTexts));
        row.dthing = maybeNull(random, generatedRoomScript(random, rooms));
    }
    return rows;
}

// Letter case changed as a player might type it: Qt's upper or lower case, or every other
// letter in upper case.
QString typedVariant(std::mt19937& random, const QString& text)
{
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0:
        return text.toUpper();
    case 4:
        return text.toLower();
    case 1: {
        QString mixed = text;
        for (qsizetype i = 0; i < mixed.size(); i += 2)
            mixed[i] = mixed[i].toUpper();
        return mixed;
    }
    case 2:
        return chance(random, 0.5) ? QLatin1Char(' ') + text : text + QLatin1Char(' ');
    default:
        return text;
    }
}

// The player's next input, as the window allows it: a visible choice clicked, a text typed
// into the visible action box, Go while it is enabled, or a new game.
Input nextInput(std::mt19937& random, const TracingView& view, const Game& game, bool typed)
{
    // A typed text is mostly followed by Go.
    if (typed && view.goEnabled && chance(random, 0.7))
        return {Input::Go, 0, {}};
    for (;;) {
        const int kind = std::uniform_int_distribution<int>(0, 19)(random);
        if (kind < 7) {
            const int n = std::uniform_int_distribution<int>(1, 4)(random);
            if (view.visible(n))
                return {Input::Click, n, {}};
        } else if (kind < 12) {
            if (view.goEnabled)
                return {Input::Go, 0, {}};
        } else if (kind < 19) {
            if (!view.actionVisible)
                continue;
            const int source = std::uniform_int_distribution<int>(0, 5)(random);
            QString text = source < 4   ? view.caption(source + 1)
                           : source < 5 ? game.curThing()
                                        : pick(random, kTexts);
            // A keyboard puts no line break into the action box.
            text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            return {Input::Type, 0, typedVariant(random, text)};
        } else {
            return {Input::New, 0, {}};
        }
    }
}

QByteArray jsonText(const QString& text)
{
    QByteArray out;
    authoring::appendJsonText(out, text);
    return out;
}

QByteArray jsonList(const QStringList& texts)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        authoring::appendJsonText(out, texts.at(i));
    }
    return out + ']';
}

QByteArray jsonInput(const Input& input)
{
    switch (input.kind) {
    case Input::Click:
        return "[\"click\"," + QByteArray::number(input.n) + ']';
    case Input::Type:
        return "[\"type\"," + jsonText(input.text) + ']';
    case Input::Go:
        return "[\"go\"]";
    case Input::New:
        return "[\"new\"]";
    }
    return {};
}

// Plays one game of up to `longest` inputs on the quest in the current directory and gives
// it as JSON: its clock readings, its inputs and its trace.
QByteArray playGame(std::mt19937& random, int longest, Figures& figures)
{
    WiredGame<TracingView, ClockedRandom> f;
    f.random.trace = &f.view.calls;
    for (int i = 0; i < 4; ++i) {
        const int ms = std::uniform_int_distribution<int>(0, 86'399'999)(random);
        f.random.readings.push_back(static_cast<float>(ms) / 1000.0f);
    }
    QByteArrayList inputs;
    QElapsedTimer timer;
    qint64 elapsed = 0;
    const auto step = [&](const auto& action) {
        timer.start();
        bool failed = false;
        try {
            action();
        } catch (const RuntimeError& error) {
            f.view.calls
                << QStringLiteral("Error(%1:%2)").arg(error.number()).arg(error.description());
            failed = true;
        }
        elapsed += timer.nsecsElapsed();
        const QuestStore& store = f.game.store();
        f.view.calls << QStringLiteral("State(%1|%2|%3|%4)")
                            .arg(f.game.curThing())
                            .arg(f.random.state())
                            .arg(store.Eof() ? 1 : 0)
                            .arg(store.Bof() ? 1 : 0);
        ++figures.steps;
        return !failed;
    };
    bool alive = step([&] { f.game.StartGame(); });
    const int inputCount = std::uniform_int_distribution<int>(1, longest)(random);
    bool typed = false;
    for (int i = 0; alive && i < inputCount; ++i) {
        const Input input = nextInput(random, f.view, f.game, typed);
        typed = input.kind == Input::Type;
        inputs << jsonInput(input);
        f.view.calls << QStringLiteral("Step(%1)").arg(i + 1);
        alive = step([&] {
            switch (input.kind) {
            case Input::Click:
                f.game.PickChoice(input.n);
                break;
            case Input::Type:
                f.view.action = input.text;
                break;
            case Input::Go:
                f.game.SubmitAction();
                break;
            case Input::New:
                f.game.NewGame();
                break;
            }
        });
    }
    figures.nanoseconds += elapsed;
    figures.operations += f.view.calls.size();
    ++figures.games;
    QByteArray clock = "[";
    for (size_t i = 0; i < f.random.readings.size(); ++i)
        clock += (i > 0 ? "," : "") + QByteArray::number(double(f.random.readings[i]), 'g', 9);
    clock += ']';
    return "{\"clock\":" + clock + ",\"inputs\":[" + inputs.join(',') +
           "],\"trace\":" + jsonList(f.view.calls) + '}';
}

struct Options
{
    int generated = 1000;
    unsigned seed = 19;
    QString out;
    QString node = QStringLiteral(VIRN_NODE);
};

class Differential
{
public:
    explicit Differential(const Options& options)
        : m_random(options.seed), m_separator(QLocale::system().decimalPoint())
    {}

    // Plays `games` games on the quest file in `dir` and writes its line.
    void playQuest(const QString& name, const TempQuestDir& dir, int games, int longest)
    {
        const Quest quest = authoring::readWholeQuest(dir.filePath());
        // The rooms on one line: a line break stands only between rooms, the file has a case
        // a line.
        const QByteArray questJson = authoring::webQuestJson(quest, 1).replace(",\n", ",");
        QByteArray line = "{\"name\":" + jsonText(name) +
                          ",\"separator\":" + jsonText(m_separator) + ",\"quest\":" + questJson +
                          ",\"games\":[";
        for (int g = 0; g < games; ++g)
            line += (g > 0 ? "," : "") + playGame(m_random, longest, m_figures);
        line += "]}\n";
        m_lines += line;
        ++m_figures.quests;
    }

    void playFile(const QString& name, const QString& path, int games, int longest)
    {
        TempQuestDir dir;
        QFile::copy(path, dir.filePath());
        try {
            playQuest(name, dir, games, longest);
        } catch (const RuntimeError& error) {
            // A file that the player cannot open is not published either.
            std::printf("не квест: %s (%d: %s)\n", qPrintable(name), error.number(),
                        qPrintable(error.description()));
        }
    }

    void playSql(const QString& name, const QString& sql, int games, int longest)
    {
        TempQuestDir dir;
        dir.createQuest(sql);
        playQuest(name, dir, games, longest);
    }

    // The generated quests take turns in one file, refilled without waiting for the disk.
    void playGenerated(int count)
    {
        TempQuestDir dir;
        dir.createQuest();
        for (int i = 0; i < count; ++i) {
            dir.execute(QStringLiteral("PRAGMA synchronous = OFF; DELETE FROM virn; ") +
                        insertRooms(generatedQuest(m_random)));
            playQuest(QStringLiteral("generated %1").arg(i + 1), dir, 3, 16);
        }
    }

    const QByteArray& lines() const { return m_lines; }
    const Figures& figures() const { return m_figures; }

private:
    std::mt19937 m_random;
    QString m_separator;
    QByteArray m_lines;
    Figures m_figures;
};

Options parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (name == u"--generated")
            options.generated = value.toInt();
        else if (name == u"--seed")
            options.seed = value.toUInt();
        else if (name == u"--out")
            options.out = value;
        else if (name == u"--node")
            options.node = value;
    }
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    // The number conversion reads the separator of LC_ALL, set by the caller; it is looked up
    // once, before anything else asks for the system's locale.
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    Differential differential(options);

    differential.playFile(QStringLiteral("demo"), QStringLiteral(VIRN_DEMO_QUEST), 60, 40);
    const QDir fixtures(fixtureDir() + QStringLiteral("/legacy"));
    for (const QString& file : fixtures.entryList({QStringLiteral("*.mdb")}, QDir::Files))
        differential.playFile(QStringLiteral("fixture ") + file, fixtures.filePath(file), 10, 30);
    for (const EngineQuest& quest : engineTestQuests())
        differential.playSql(QString::fromUtf8(quest.name), quest.sql, 25, 30);
    differential.playGenerated(options.generated);

    const Figures& figures = differential.figures();
    const double seconds = double(figures.nanoseconds) / 1e9;
    const double stepsPerSecond = seconds > 0 ? double(figures.steps) / seconds : 0;
    std::printf("движок: %lld квестов, %lld игр, %lld шагов, %lld операций окна; %.0f шагов/с\n",
                figures.quests, figures.games, figures.steps, figures.operations, stepsPerSecond);
    std::fflush(stdout);

    QTemporaryDir temporary;
    const QString casesPath =
        options.out.isEmpty() ? temporary.filePath(QStringLiteral("cases.jsonl")) : options.out;
    QFile cases(casesPath);
    if (!cases.open(QIODevice::WriteOnly) || cases.write(differential.lines()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(casesPath));
        return 2;
    }
    cases.close();

    QProcess node;
    node.setProcessChannelMode(QProcess::ForwardedChannels);
    node.start(options.node, {QStringLiteral(VIRN_WEB_DIFFERENTIAL), casesPath,
                              QString::number(stepsPerSecond, 'f', 0)});
    constexpr int kNodeTimeoutMs = 240'000;
    if (!node.waitForFinished(kNodeTimeoutMs)) {
        node.kill();
        node.waitForFinished(5000);
        std::fprintf(stderr, "node did not finish in time\n");
        return 2;
    }
    return node.exitStatus() == QProcess::NormalExit ? node.exitCode() : 2;
}
