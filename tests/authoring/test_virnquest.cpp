/*
 * Runs the virnquest program on small quests built in a temporary folder and checks its exit
 * status, stdout and stderr. check reports faults at a room, field and statement with status 1,
 * while rooms and map describe the quest. Missing files, non-quest files, a folder and a FIFO at
 * the quest path all end with status 2. The Program fixture owns a TempQuestDir, and brokenQuest
 * fills it with two rooms whose second choice jumps to a room that does not exist. One test
 * compares what roomList says of each action with what the game raises when that action is typed.
 * Help, new and import are checked last.
 */
#include "questbuilder.h"
#include "questreading.h"
#include "recordingview.h"
#include "roomlist.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "virnquestrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <sys/stat.h>

using virn::testing::errorOf;
using virn::testing::GameFixture;
using virn::testing::insertRooms;
using virn::testing::ProgramRun;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;
using virn::testing::virnquest;

namespace {

class Program : public ::testing::Test
{
protected:
    // Room 1's choice 2 ends with "% 40" as its second statement in a quest of 2 rooms, which is
    // the fault that check reports as V003 at d2, statement 2.
    void brokenQuest()
    {
        RoomRow first;
        first.choice(1, "Дальше", "end 2").choice(2, "Вниз", "msg \"Ой\"; % 40");
        // The second room is a default RoomRow.
        dir.createQuest(insertRooms({first, RoomRow{}}));
    }

    // Each test gets a fresh folder, which is also the working directory passed to virnquest.
    TempQuestDir dir;
};

} // namespace

TEST_F(Program, CheckReportsAFaultAtItsRoomAndStatementWithStatus1)
{
    brokenQuest();
    // No path is given, so check reads data.mdb in the working folder. Status 1 means the quest
    // was read but has errors.
    const ProgramRun run = virnquest({"check"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral(
        "data.mdb: комната 1 (ID 1), d2, оператор 2: ошибка V003: «% 40» ведёт в комнату 40, а "
        "в квесте 2 комнаты;")))
        << run.out.toStdString();
    // The summary line comes last, and its counts must agree with the single V003 reported above.
    EXPECT_TRUE(run.out.endsWith(
        QStringLiteral("data.mdb: комнат: 2, ошибок: 1, предупреждений: 0, замечаний: 1\n")));
}

TEST_F(Program, CheckAsJson)
{
    brokenQuest();
    // The same fault in JSON must keep its code, its statement number and the error total.
    const ProgramRun run = virnquest({"check", "--format=json", "data.mdb"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"code\": \"V003\""))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"statement\": 2")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"errors\": 1")));
}

TEST_F(Program, DemoQuestChecksWithStatus0)
{
    const ProgramRun run = virnquest({"check", QStringLiteral(VIRN_DEMO_QUEST)}, dir.path());
    // Status 0 requires no errors; the output is shown on failure to name whatever was found.
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("ошибок: 0")));
}

TEST_F(Program, RoomsListsNumbersChoicesAndEndings)
{
    brokenQuest();
    const ProgramRun run = virnquest({"rooms"}, dir.path());
    EXPECT_EQ(run.status, 0);
    // The whole listing is compared, so any change to its wording or layout breaks this test.
    EXPECT_EQ(run.out.toStdString(), "1. Комната (ID 1)\n"
                                     "   1) «Дальше» → 2, конец игры\n"
                                     "   2) «Вниз» — игрок остаётся в комнате\n"
                                     "2. Комната (ID 2) — концовка\n");
}

// What the list says of the actions of room 1, and what Go does in the game when the action
// is typed: an error that the list names is the one the game raises.
TEST(RoomList, SaysWhatGoDoesWithEachAction)
{
    // This tail is shared by every case where a null script would end the game with error 94.
    const QString nullEnd = QStringLiteral(
        "игрок завершится с ошибкой выполнения 94 («Недопустимое использование Null»)");
    // The lambda applies a change to a fresh RoomRow, which lets each case set up its room inside
    // the initializer.
    const auto room = [](const std::function<void(RoomRow&)>& change) {
        RoomRow row;
        change(row);
        return row;
    };
    const struct
    {
        const char* name;
        RoomRow room;
        // nullptr skips the game part, for cases that only check the list.
        const char* typed; ///< played in the game unless null
        // These lines are compared from the second line of the listing up to the line of room 2.
        QString lines;     ///< the room's lines after its first
        // 0 is listed for actions after which the game raises nothing.
        int error;         ///< what Go raises for `typed`
    } cases[] = {
        {"a secret action with a null script", room([](RoomRow& r) {
             r.thing = "ключ";
             r.dthing.reset();
         }),
         "ключ", "   секретное действие «ключ» — сценарий dthing пуст (NULL), " + nullEnd + "\n",
         94},
        {"non as the secret action where no choice is non, its script null", room([](RoomRow& r) {
             for (int n = 1; n <= 4; ++n)
                 r.choice(n, QStringLiteral("выбор %1").arg(n), "");
             r.thing = "non";
             r.dthing.reset();
         }),
         "non",
         "   1) «выбор 1» — игрок остаётся в комнате\n"
         "   2) «выбор 2» — игрок остаётся в комнате\n"
         "   3) «выбор 3» — игрок остаётся в комнате\n"
         "   4) «выбор 4» — игрок остаётся в комнате\n"
         "   секретное действие «non» — сценарий dthing пуст (NULL), " +
             nullEnd + "\n",
         94},
        {"non as the secret action behind a hidden choice, which runs instead",
         room([](RoomRow& r) {
             r.thing = "non";
             r.dthing.reset();
         }),
         "non", "", 0},
        {"a secret action with an empty script", room([](RoomRow& r) { r.thing = "ключ"; }), "ключ",
         "   секретное действие «ключ» — игрок остаётся в комнате\n", 0},
        {"a secret action equal to a caption, its script null", room([](RoomRow& r) {
             r.choice(1, "Ключ", "% 2").thing = "ключ";
             r.dthing.reset();
         }),
         "ключ",
         "   1) «Ключ» → 2\n   секретное действие «ключ» не выполняется: совпадает с надписью "
         "выбора\n",
         0},
        {"an offered choice with a null script",
         room([](RoomRow& r) { r.choice(1, "Вперёд", std::nullopt); }), "Вперёд",
         "   1) «Вперёд» — сценарий d1 пуст (NULL), " + nullEnd + "\n", 94},
        {"a caption repeated, its script null",
         room([](RoomRow& r) { r.choice(1, "Вперёд", "% 2").choice(2, "вперёд", std::nullopt); }),
         "вперёд",
         "   1) «Вперёд» → 2\n"
         "   2) «вперёд» — игрок остаётся в комнате (не выполняется: такая же надпись выше)\n",
         0},
        {"texts that look like the list's own placeholders", room([](RoomRow& r) {
             r.choice(1, "Иди на %1", "% 2").thing = "%1%2";
             r.dthing = "% 2";
         }),
         nullptr, "   1) «Иди на %1» → 2\n   секретное действие «%1%2» → 2\n", 0},
        {"a null secret action", room([](RoomRow& r) { r.thing.reset(); }), nullptr, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        // Each case gets its own folder, and room 2 is a default row, so room 1 is the only room
        // under test.
        dir.createQuest(insertRooms({c.room, RoomRow{}}));
        const QString list = virn::authoring::roomList(virn::readQuest(dir.filePath()));
        // For "1. Комната (ID 1)\n   1) «Ключ» → 2\n2. …", the slice begins after the first \n and
        // ends just after the \n before "2. ", which leaves "   1) «Ключ» → 2\n".
        const qsizetype first = list.indexOf(u'\n') + 1;
        EXPECT_EQ(list.mid(first, list.indexOf(QStringLiteral("\n2. ")) + 1 - first), c.lines);
        if (c.typed == nullptr)
            continue;
        GameFixture f;
        f.game.StartGame();
        f.view.action = QString::fromUtf8(c.typed);
        // errorOf gives the error number raised by SubmitAction, which must match the one the list
        // promised.
        EXPECT_EQ(errorOf([&] { f.game.SubmitAction(); }), c.error);
    }
}

TEST_F(Program, MapWritesSvgAndNeverTheQuestFile)
{
    brokenQuest();
    // The quest's bytes are taken before map runs so that they can be compared after both runs.
    const QByteArray quest = virn::testing::fileBytes(dir.filePath());
    const ProgramRun run = virnquest({"map", "-o", "map.svg"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray svg = virn::testing::fileBytes(dir.filePath("map.svg"));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("1. Комната"));
    // An output path onto the quest itself is refused with status 2.
    EXPECT_EQ(virnquest({"map", "-o", "data.mdb"}, dir.path()).status, 2);
    // Neither run may change the quest file.
    EXPECT_EQ(virn::testing::fileBytes(dir.filePath()), quest);
}

TEST_F(Program, MissingFileEndsWithThePlayersReportAndStatus2)
{
    const ProgramRun run = virnquest({"check"}, dir.path());
    EXPECT_EQ(run.status, 2);
    // The whole stderr is fixed: the program name, the file, the message and one newline.
    EXPECT_EQ(run.err.toStdString(),
              "virnquest: data.mdb: Ошибка выполнения '3024': Не удается найти файл «data.mdb».\n");
}

// The tools hand the path to the quest library as it stands: a semicolon is part of the name.
TEST_F(Program, AQuestNamedWithASemicolonIsReadByEveryCommand)
{
    // The name contains both ; and =, so a path handed on as part of a key=value string would
    // split wrongly.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), dir.path() + "/a;b=c.mdb"));
    const struct
    {
        QStringList arguments;
        const char* says;
    } runs[] = {
        {{"check", "a;b=c.mdb"}, "a;b=c.mdb: комнат: 15, ошибок: 0"},
        {{"rooms", "a;b=c.mdb"}, "1. "},
        {{"playtest", "--games", "3", "a;b=c.mdb"}, "Автоматическая игра: a;b=c.mdb, игр: 3"},
        {{"export", "a;b=c.mdb"}, "- ID: 1"},
    };
    // Each command must succeed on that name and print its expected piece of output.
    for (const auto& r : runs) {
        const ProgramRun run = virnquest(r.arguments, dir.path());
        EXPECT_EQ(run.status, 0) << r.arguments.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(r.says))) << run.out.toStdString();
    }
}

TEST_F(Program, FileThatIsNoQuestEndsWithStatus2)
{
    // A plain text file carries the quest extension.
    virn::testing::writeFile(dir.filePath("text.mdb"), "это не квест\n");
    const ProgramRun run = virnquest({"map", "text.mdb"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Ошибка выполнения '3343'")))
        << run.err.toStdString();
    // A file that is not a quest must leave stdout empty and report only on stderr.
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(Program, PipeNamedLikeTheQuestEndsWithStatus2AtOnce)
{
    // A real FIFO: opening it for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath()).constData(), 0600), 0);
    // The command must return status 2 without waiting on the pipe.
    const ProgramRun run = virnquest({"check"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("это не файл квеста"))) << run.err.toStdString();
}

TEST_F(Program, FolderNamedLikeTheQuestEndsWithStatus2)
{
    // A folder named data.mdb takes the place of the quest file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data.mdb")));
    const ProgramRun run = virnquest({"rooms"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Ошибка выполнения '3343'")))
        << run.err.toStdString();
}

// The text of the one element `tag` of `page` whose start tag begins with `start`.
TEST(ProgramHelp, HelpCommandShowsWhatTheHelpOptionShows)
{
    TempQuestDir dir;
    // The bare help command must print exactly what --help prints.
    EXPECT_EQ(virnquest({"help"}, dir.path()).out, virnquest({"--help"}, dir.path()).out);
    for (const char* command :
         {"new", "check", "rooms", "map", "playtest", "export", "import", "convert"}) {
        const ProgramRun help = virnquest({"help", command}, dir.path());
        // For each command, "help <command>" must print the same text as "<command> --help".
        const ProgramRun option = virnquest({command, "--help"}, dir.path());
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_FALSE(help.out.isEmpty()) << command;
        EXPECT_EQ(help.out, option.out) << command;
    }
}

TEST(NewQuest, ImportedAndCheckedHasNoErrorNorWarning)
{
    TempQuestDir dir;
    // new writes quest.yaml in the folder, and the next step imports it.
    ASSERT_EQ(virnquest({"new"}, dir.path()).status, 0);
    const ProgramRun import = virnquest({"import", "quest.yaml"}, dir.path());
    ASSERT_EQ(import.status, 0) << import.err.toStdString();
    const ProgramRun check = virnquest({"check", "--format=json"}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(check.out.toUtf8()).object();
    // toInt(-1) makes a missing key fail the check instead of reading as 0.
    EXPECT_EQ(report.value(QStringLiteral("errors")).toInt(-1), 0);
    EXPECT_EQ(report.value(QStringLiteral("warnings")).toInt(-1), 0);
    // Only the notes that name its endings: every quest that ends has them.
    for (const QJsonValue finding : report.value(QStringLiteral("findings")).toArray()) {
        // Any finding other than V023 fails the test, and its line is printed.
        EXPECT_EQ(finding.toObject().value(QStringLiteral("code")).toString(),
                  QStringLiteral("V023"))
            << finding.toObject().value(QStringLiteral("line")).toString().toStdString();
    }
    // Every command of the scripts, a hidden choice and a secret action are in it.
    const QString text = QString::fromUtf8(virn::testing::fileBytes(dir.filePath("quest.yaml")));
    // These snippets cover each script command, a quoted jump, a non caption and a secret action.
    for (const char* part :
         {"\"% ", "msg ", "rndm ", "rand ", "end ", ": non", "thing: посвистеть"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // A second new must refuse to overwrite quest.yaml with status 2.
    EXPECT_EQ(virnquest({"new"}, dir.path()).status, 2); // should not replace it
    // --force lets new write the file again.
    EXPECT_EQ(virnquest({"new", "--force"}, dir.path()).status, 0);
}
