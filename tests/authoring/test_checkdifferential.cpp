// The check's symbolic run of a script against the real interpreter, on generated scripts.
#include "checkscript.h"
#include "questbuilder.h"
#include "recordingview.h"
#include "runtimeerror.h"
#include "scriptgenerator.h"
#include "scriptplaces.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

using namespace virn;
using namespace virn::authoring;
using virn::testing::GameFixture;
using virn::testing::insertRooms;
using virn::testing::ScriptPlace;
using virn::testing::TempQuestDir;

namespace {

constexpr int kRooms = 5;
constexpr int kStart = 3;
constexpr int kScripts = 3000;

// Every way the interpreter can run a script in room kStart, one run per sequence of draws
// (0.25 takes the first alternative of "rand" and room 1 of "rndm", 0.75 the other).
class RealRuns
{
public:
    RealRuns()
    {
        m_dir.createQuest(insertRooms(virn::testing::numberedRooms(kRooms)));
        m_game.game.StartGame();
    }

    struct Result
    {
        std::set<ScriptPlace> places; ///< of the runs that end without a run-time error
        QStringList messages;         ///< of every run
    };

    Result runAll(const QString& script)
    {
        Result result;
        explore(script, {}, result);
        return result;
    }

private:
    void explore(const QString& script, const std::vector<float>& draws, Result& result)
    {
        GameFixture& f = m_game;
        f.game.GoToRoom(kStart);
        f.view.goEnabled = true;
        f.view.actionVisible = true;
        f.view.calls.clear();
        f.view.messages.clear();
        f.random.draws.assign(draws.begin(), draws.end());
        f.random.drawArguments.clear();
        try {
            f.game.RunScript(script);
            result.places.insert(virn::testing::placeOf(f));
        } catch (const RuntimeError&) {
            // The player ends: this run has no place.
        }
        result.messages += f.view.messages;
        // The draws past the given ones were 0, which acts as 0.25: each of them is tried
        // again as 0.75.
        const size_t used = f.random.drawArguments.size();
        for (size_t j = draws.size(); j < used; ++j) {
            std::vector<float> other = draws;
            other.resize(j, 0.25f);
            other.push_back(0.75f);
            explore(script, other, result);
        }
    }

    TempQuestDir m_dir;
    GameFixture m_game;
};

// Statements and bits of statements that scripts are made of: every command with good and bad
// arguments, quotes, semicolons and spaces where they change the statements.
const std::array<QString, 26> kPieces = {
    QStringLiteral("% 1"),
    QStringLiteral("% 4"),
    QStringLiteral("% 9"),
    QStringLiteral("% 0"),
    QStringLiteral("% x"),
    QStringLiteral("%"),
    QStringLiteral("% 40000"),
    QStringLiteral("end 2"),
    QStringLiteral("END 5"),
    QStringLiteral("end 7"),
    QStringLiteral("msg a"),
    QStringLiteral("msg \"b;c\""),
    QStringLiteral("rndm 1"),
    QStringLiteral("rndm 0"),
    QStringLiteral("rndm 7"),
    QStringLiteral("rand \"% 1,% 2\""),
    QStringLiteral("rand \"% 3,end 4\""),
    QStringLiteral("Rand \"% 0,msg d\""),
    QStringLiteral("rand \"rand \"\"% 1,% 5\"\",% 2\""),
    QStringLiteral("rand \"% 1,% 2,% 3\""),
    QStringLiteral("foo"),
    QStringLiteral("; "),
    QStringLiteral(";"),
    QStringLiteral(" "),
    QStringLiteral("\""),
    QStringLiteral(","),
};

} // namespace

TEST(CheckAgainstInterpreter, GeneratedScriptsLeadWhereTheyRun)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    RealRuns real;
    ScriptChecker checker;
    for (int i = 0; i < kScripts; ++i) {
        const QString script = virn::testing::generatedScript(random, kPieces, 6);
        SCOPED_TRACE("script " + script.toStdString());
        const ScriptReport report = checker.analyse(script, kRooms);
        const RealRuns::Result result = real.runAll(script);
        ASSERT_EQ(virn::testing::predictedPlaces(report.outcomes, kStart), result.places);
        // The check says the script ends the player exactly when no run goes on.
        ASSERT_EQ(report.outcomes.empty(), result.places.empty());
        // Every message of the player that a finding quotes is one that the player shows.
        for (const QString& shown : virn::testing::quotedMessages(report.findings))
            ASSERT_TRUE(result.messages.contains(shown)) << shown.toStdString();
    }
}
