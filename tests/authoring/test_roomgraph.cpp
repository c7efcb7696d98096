/*
 * Checks the room-graph analysis against the engine. ScriptOutcomes plays each listed script
 * through the real interpreter from room 3 of a five-room quest, once per random draw. It requires
 * analyseScript's predicted places to be exactly the places reached, and every message quoted by a
 * finding to be one the player showed. MapDot builds a small quest, reads it back, builds its
 * graph and compares the whole Graphviz text that mapDot writes, findings included.
 */
#include "map.h"
#include "questbuilder.h"
#include "questreading.h"
#include "recordingview.h"
#include "roomgraph.h"
#include "runtimeerror.h"
#include "scriptplaces.h"
#include "tempquest.h"

#include <gtest/gtest.h>

using namespace virn;
using namespace virn::authoring;
using virn::testing::GameFixture;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::ScriptPlace;
using virn::testing::TempQuestDir;

namespace {

// With five rooms and play starting from room 3, targets 1..5 are real rooms, while 0, 9 and 40000
// are not.
constexpr int kRooms = 5;
constexpr int kStart = 3;

class ScriptOutcomes : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { dir.createQuest(insertRooms(virn::testing::numberedRooms(kRooms))); }

    // Runs the script in room 3 with the real interpreter and one draw for every random
    // command; nothing when the player ends with a run-time error.
    std::optional<ScriptPlace> played(const QString& script, float draw, QStringList& messages)
    {
        GameFixture f;
        f.game.StartGame();
        f.game.GoToRoom(kStart);
        f.random.draws = {draw, draw, draw, draw};
        try {
            f.game.RunScript(script);
        } catch (const RuntimeError&) {
            messages += f.view.messages;
            // A run-time error adds no place, but the messages shown before it are still kept for
            // the quote check.
            return std::nullopt;
        }
        messages += f.view.messages;
        return virn::testing::placeOf(f);
    }

    TempQuestDir dir;
};

} // namespace

TEST_P(ScriptOutcomes, AreWhatTheInterpreterDoes)
{
    const QString script = QString::fromUtf8(GetParam());
    std::set<ScriptPlace> real;
    QStringList messages;
    // Two different draws let a rand be seen taking different branches. The places reached by both
    // runs are pooled.
    for (const float draw : {0.25f, 0.75f}) {
        if (const auto where = played(script, draw, messages))
            real.insert(*where);
    }
    const ScriptReport report = analyseScript(script, kRooms);
    // predictedPlaces turns the analysis outcomes, taken from start room 3, into places that can
    // be compared with the set the interpreter reached.
    EXPECT_EQ(virn::testing::predictedPlaces(report.outcomes, kStart), real);
    // Every message of the player that a finding quotes is the one the player shows.
    for (const QString& shown : virn::testing::quotedMessages(report.findings))
        EXPECT_TRUE(messages.contains(shown)) << shown.toStdString();
}

// The scripts cover spacing, command case, and targets that are out of range, negative,
// non-numeric, fractional or missing. They also cover empty statements, nested rand with doubled
// quotes, a quoted semicolon and the empty script.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptOutcomes,
                         ::testing::Values("% 2", "   % 5  ", "% 9", "% 0", "% -7", "% x", "%",
                                           "% 40000", "% 2.5", "end 4", "END 4", "end 9", "end 0",
                                           "msg a; % 4", "MSG a; % 1", "%4", "foo; % 4",
                                           "% 2;; % 4", "; % 4", "% 2; % 9; % 4", "end 2; % 4",
                                           "rand \"% 1,% 4\"", "Rand \"% 2,% 3\"", "rand \"% 4\"",
                                           "rand \"end 2,% 0\"", "rand \"% 0,% 5\"; % 1",
                                           "rand \"% 1,% 2,% 3\"", "rand \"% 1,% 2,,\"",
                                           "rand \"rand \"\"% 1,% 2\"\",% 3\"", "rndm 1", "rndm 0",
                                           "rndm x", "msg \"a;b\"; % 2", "% 1 % 2", ""));

TEST(MapDot, SmallQuest)
{
    // Four rooms: two with choices, room 3 with none, and room 4, which no choice leads to.
    std::vector<RoomRow> rooms(4);
    rooms[0].capt = "Начало";
    rooms[0].choice(1, "Вперёд", "% 2").choice(2, "Наугад", "rand \"% 2,% 3\"");
    rooms[0].thing = "тайна";
    // thing and dthing make a secret action whose «end 3» also leads to room 3.
    rooms[0].dthing = "end 3";
    rooms[1].capt = "Коридор";
    // «rndm 1» gives two routes, one to room 1 and one to room 2, both drawn blue and dotted.
    rooms[1].choice(1, "Назад", "% 1").choice(2, "Куда-то", "rndm 1");
    rooms[2].capt = "Выход";
    // Room 3 gets ID 30, and the expected tooltip of room 4 shows ID 31 after it.
    rooms[2].id = 30;
    rooms[3].capt = "Чулан";
    // A null story is what raises the V001 finding shown in room 4's tooltip.
    rooms[3].hist.reset();
    TempQuestDir dir;
    dir.createQuest(insertRooms(rooms));
    const Quest quest = readQuest(dir.filePath());
    // The graph's own findings are passed to mapDot, which puts each one in its room's tooltip.
    const RoomGraph graph = buildGraph(quest);
    // Room 3 is the ending, drawn apart; room 4 cannot be reached (grey) and has a null story
    // (red, the finding in its tooltip); the rand alternatives are dotted, the secret action
    // dashed, and "rndm" leads to room 1 or 2.
    EXPECT_EQ(QString::fromUtf8(mapDot(quest, graph, graph.findings)).toStdString(),
              R"dot(digraph quest {
	graph [fontname="Liberation Sans",
		layout=dot,
		nodesep=0.3,
		rankdir=TB
	];
	subgraph cluster_endings {
		graph [color="#808080",
			label=Концовки,
			rank=sink,
			style=dashed
		];
		r3	[fillcolor="#fff4c0",
			fontname="Liberation Sans",
			label="3. Выход",
			peripheries=2,
			shape=box,
			style="rounded,filled",
			tooltip="ID 30"];
	}
	r1	[fillcolor=white,
		fontname="Liberation Sans",
		label="1. Начало",
		shape=box,
		style="rounded,filled",
		tooltip="ID 1"];
	r2	[fillcolor=white,
		fontname="Liberation Sans",
		label="2. Коридор",
		shape=box,
		style="rounded,filled",
		tooltip="ID 2"];
	r1 -> r2	[fontname="Liberation Sans",
		fontsize=10,
		label=Вперёд,
		tooltip=Вперёд];
	r1 -> r2	[fontname="Liberation Sans",
		fontsize=10,
		label="Наугад (rand 1)",
		style=dotted,
		tooltip="Наугад (rand 1)"];
	r1 -> r3	[fontname="Liberation Sans",
		fontsize=10,
		label="Наугад (rand 2)",
		style=dotted,
		tooltip="Наугад (rand 2)"];
	r1 -> r3	[fontname="Liberation Sans",
		fontsize=10,
		label="тайна (end)",
		style="dashed,bold",
		tooltip="тайна (end)"];
	r2 -> r1	[fontname="Liberation Sans",
		fontsize=10,
		label=Назад,
		tooltip=Назад];
	r2 -> r1	[color="#2050b0",
		fontname="Liberation Sans",
		fontsize=10,
		label="Куда-то (rndm)",
		style=dotted,
		tooltip="Куда-то (rndm)"];
	r2 -> r2	[color="#2050b0",
		fontname="Liberation Sans",
		fontsize=10,
		label="Куда-то (rndm)",
		style=dotted,
		tooltip="Куда-то (rndm)"];
	r4	[color="#d00000",
		fillcolor="#e0e0e0",
		fontcolor="#d00000",
		fontname="Liberation Sans",
		label="4. Чулан",
		penwidth=2,
		shape=box,
		style="rounded,filled",
		tooltip="ID 31; V001: поле hist пусто (NULL), а игрок читает его как текст; когда комната будет \
показана, игрок завершится с ошибкой выполнения 94 («Недопустимое использование \
Null»)"];
}
)dot");
}
