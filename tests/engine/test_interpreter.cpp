/*
 * Checks the script interpreter on a seven-room quest: the commands "%", "msg", "rand", "rndm" and
 * "end", which failures the statement handler turns into messages and which escape RunScript, and
 * the 16-bit limit on statements. RunScript is also compared against literalRunScript, a direct
 * statement-by-statement reading, on generated scripts and at the limit, with two Player objects
 * run side by side. ScriptedRandom supplies the draws and records reseeds and draw arguments, and
 * an observer's log is checked last.
 */
#include "interpreter.h"
#include "recordingview.h"
#include "roomdisplay.h"
#include "runtimeerror.h"
#include "scriptgenerator.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace virn;
using virn::testing::errorOf;
using virn::testing::GameFixture;
using virn::testing::RecordingView;
using virn::testing::ScriptedRandom;
using virn::testing::TempQuestDir;

namespace {

// Seven rooms named after their numbers; room 4 offers its fourth choice.
const QString kRooms = [] {
    // Room i gets title "Комната i", story "История i", choice 1 "Выбор i", choice 2 "b", and
    // "non" for choice 3. Choice 4 is "Четвёртый" in room 4 and "non" elsewhere. Every script is
    // empty and every secret action is "x". So shownRoom() "История N" names the room.
    QString sql = "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) "
                  "VALUES ";
    for (int i = 1; i <= 7; ++i) {
        sql += QStringLiteral("('Комната %1', 'История %1', 'Выбор %1', 'b', 'non', '%2', "
                              "'', '', '', '', 'x', '')")
                   .arg(i)
                   .arg(i == 4 ? "Четвёртый" : "non");
        // Rows are joined by commas and the last one ends the statement.
        sql += i < 7 ? "," : ";";
    }
    return sql;
}();

const QString kHandlerPrefix = QStringLiteral("Произошла ошибка :");
const QString kHandlerSuffix = QStringLiteral(" проверьте значение передаваемое функции");

// This is the full text the statement handler shows for a caught error: a fixed prefix, the
// error's description, then a fixed suffix.
QString handlerMessage(const RuntimeError& error)
{
    return kHandlerPrefix + error.description() + kHandlerSuffix;
}

class Scripts : public ::testing::Test
{
protected:
    // Each test begins in room 2 with an empty call record.
    void SetUp() override
    {
        dir.createQuest(kRooms);
        f.game.StartGame();
        f.game.GoToRoom(2);
        f.view.calls.clear();
    }

    QString shownRoom() const { return f.view.story; }

    TempQuestDir dir;
    GameFixture f;
};

} // namespace

TEST_F(Scripts, WorkedExampleBothWays)
{
    const QString script = QStringLiteral("msg \"хахаха\"; rand \"% 7,% 5\";");
    f.random.draws = {0.5f}; // r <= 0.5: the first alternative
    f.game.RunScript(script);
    EXPECT_EQ(f.view.messages, QStringList{"хахаха"});
    EXPECT_EQ(shownRoom(), "История 7");
    EXPECT_EQ(f.view.calls.count("SetTitle(Virn 1.0b-Комната 7)"), 1);

    f.view.calls.clear();
    f.random.draws = {0.51f}; // the second alternative, then the room once more
    f.game.RunScript(script);
    EXPECT_EQ(shownRoom(), "История 5");
    // The title is set twice: once by "% 5" inside the chosen alternative, then again when the
    // room is shown after rand. The first run above set room 7's title only once.
    EXPECT_EQ(f.view.calls.count("SetTitle(Virn 1.0b-Комната 5)"), 2);
    // f.random is not reset between the two runs, so the counts span both: each rand reseeds once
    // and draws once with argument 1.0.
    EXPECT_EQ(f.random.reseeds, 2);
    EXPECT_EQ(f.random.drawArguments, (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(Scripts, MoveCommandAndItsArguments)
{
    // "% N" moves to room N and shows it, and blanks around the statement are ignored.
    f.game.RunScript("% 3");
    EXPECT_EQ(shownRoom(), "История 3");
    f.game.RunScript("  % 6  ");
    EXPECT_EQ(shownRoom(), "История 6");

    const struct
    {
        const char* name;
        QString script;
        RuntimeError expected;
    } failures[] = {
        {"empty argument", "%", err::typeMismatch()},
        {"a word", "% три", err::typeMismatch()},
        {"too large", "% 40000", err::overflow()},
        {"room 0", "% 0", err::noCurrentRecord()},
        {"negative room", "% -3", err::noCurrentRecord()},
    };
    // Each failing move is caught by the handler, whose message is the only one shown. The msg
    // after it never runs, so a caught error ends the script. 40000 exceeds qint16, giving
    // overflow, while 0 and negatives give noCurrentRecord.
    for (const auto& c : failures) {
        f.game.GoToRoom(2);
        f.view.messages.clear();
        f.view.calls.clear();
        f.game.RunScript(c.script + "; msg \"после\"");
        EXPECT_EQ(f.view.messages, QStringList{handlerMessage(c.expected)}) << c.name;
        EXPECT_EQ(shownRoom(), "История 2") << c.name << ": the window stays as it was";
    }
    EXPECT_TRUE(f.game.store().Bof()) << "after room -3 the cursor stays before the first room";

    f.game.GoToRoom(2);
    // After room 5 is shown, the unparsable number fails before moving, so the cursor stays on
    // room 5 and not at Eof.
    f.game.RunScript("% 5; % abc");
    EXPECT_EQ(shownRoom(), "История 5") << "a bad number leaves the cursor where it was";
    f.game.RunScript("msg \"ещё\"");
    EXPECT_FALSE(f.game.store().Eof());
}

TEST_F(Scripts, BeyondTheLastRoomShowsNothingAndGoesOn)
{
    f.view.messages.clear();
    // Moving beyond the last of seven rooms is not an error: nothing is shown, the cursor sits at
    // Eof, and the next statement runs.
    f.game.RunScript("% 8; msg \"дальше\"");
    EXPECT_EQ(shownRoom(), "История 2");
    EXPECT_TRUE(f.game.store().Eof());
    EXPECT_EQ(f.view.messages, QStringList{"дальше"});
}

TEST_F(Scripts, MessagesAndUnrecognisedCommands)
{
    // Command words match in any case, and msg drops the quotes and the surrounding blanks of its
    // text.
    f.game.RunScript("Msg \"Test\"; MSG \"  с пробелами  \"");
    EXPECT_EQ(f.view.messages, QStringList({"Test", "с пробелами"}));

    f.view.messages.clear();
    // Without a blank, "%3" is not the move command. It is reported as unrecognised, and that also
    // ends the script.
    f.game.RunScript("%3; msg \"не дойдёт\"");
    EXPECT_EQ(f.view.messages, QStringList{"Комманда %3 неверна! Проверьте базу данных"});

    f.view.messages.clear();
    f.game.RunScript("msg a;; msg b");
    EXPECT_EQ(f.view.messages, QStringList{"a"}) << "an empty statement ends the script";

    f.view.messages.clear();
    f.game.RunScript("  GoTo 3 ");
    EXPECT_EQ(f.view.messages, QStringList{"Комманда GoTo неверна! Проверьте базу данных"})
        << "the command as written, trimmed, not lower-cased";
}

// A draw up to 0.5 shows room 1 and a higher one shows room 2, while rndm's argument goes to the
// draw as a float.
TEST_F(Scripts, RndmShowsRoomOneOrTwo)
{
    const struct
    {
        float draw;
        const char* room;
    } cases[] = {
        {0.0f, "История 1"}, {0.5f, "История 1"}, {0.5001f, "История 2"}, {0.99f, "История 2"}};
    for (const auto& c : cases) {
        f.game.GoToRoom(6);
        f.random.draws = {c.draw};
        f.random.drawArguments.clear();
        f.game.RunScript("rndm 25");
        EXPECT_EQ(shownRoom(), c.room) << c.draw;
        EXPECT_EQ(f.random.drawArguments, std::vector<float>{25.0f});
    }
    f.view.messages.clear();
    // A non-numeric rndm argument is caught and shown as a type mismatch.
    f.game.RunScript("rndm x");
    EXPECT_EQ(f.view.messages, QStringList{handlerMessage(err::typeMismatch())});
}

TEST_F(Scripts, RandVariants)
{
    // No comma: the one alternative, or nothing but the room shown again.
    f.game.GoToRoom(3);
    f.view.action = "что-то набранное";
    f.random.draws = {0.9f};
    // Draw 0.9 picks the second alternative, which does not exist, so "% 6" never runs and only
    // room 3 is shown again.
    f.game.RunScript("rand \"% 6\"");
    EXPECT_EQ(shownRoom(), "История 3");
    EXPECT_EQ(f.view.action, "Выбор 3") << "ShowRoom resets the action text";

    // A failing alternative stops there; the outer script goes on.
    f.view.messages.clear();
    f.random.draws = {0.1f};
    // Draw 0.1 runs "% 0", whose failure the handler shows. Only the rand ends, so the outer msg
    // still runs.
    f.game.RunScript("rand \"% 0,% 5\"; msg \"дальше\"");
    EXPECT_EQ(f.view.messages, QStringList({handlerMessage(err::noCurrentRecord()), "дальше"}));

    // The second alternative failing before the first room: the ShowRoom after it is not caught.
    f.game.GoToRoom(3);
    f.view.messages.clear();
    f.random.draws = {0.9f};
    // Draw 0.9 runs "% 0", caught and shown, which leaves the cursor before the first room. The
    // room shown after rand then throws uncaught, and the final msg never runs.
    EXPECT_EQ(errorOf([&] { f.game.RunScript("rand \"% 5,% 0\"; msg \"не дойдёт\""); }),
              err::kNoCurrentRecord);
    EXPECT_EQ(f.view.messages, QStringList{handlerMessage(err::noCurrentRecord())});

    // A third alternative is error 9, caught by nobody.
    f.game.GoToRoom(3);
    // Three alternatives throw kSubscriptOutOfRange out of RunScript, with no handler message.
    EXPECT_EQ(errorOf([&] { f.game.RunScript("rand \"% 1,% 2,% 3\""); }),
              err::kSubscriptOutOfRange);
}

TEST_F(Scripts, RandWhoseSecondAlternativeEndsTheGame)
{
    f.random.draws = {0.9f};
    // Draw 0.9 runs "end 4". The room shown again after rand sets the title without " (end)" and
    // makes choice 1 visible, yet Go stays disabled and the box hidden.
    f.game.RunScript("rand \"% 3,end 4\"");
    EXPECT_EQ(f.view.title, "Virn 1.0b-Комната 4") << "the room shown again loses \" (end)\"";
    EXPECT_TRUE(f.view.visible(1));
    EXPECT_FALSE(f.view.goEnabled);
    EXPECT_FALSE(f.view.actionVisible);
}

TEST_F(Scripts, EndAndWhatFollowsIt)
{
    // end N shows room N titled with " (end)", disables Go and hides the box and choices 1 to 3.
    // The script itself goes on.
    f.game.RunScript("end 4; msg \"после конца\"");
    EXPECT_EQ(f.view.title, "Virn 1.0b-Комната 4 (end)");
    EXPECT_FALSE(f.view.goEnabled);
    EXPECT_FALSE(f.view.actionVisible);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(f.view.visible(n)) << n;
    EXPECT_TRUE(f.view.visible(4)) << "choice 4 keeps what ShowRoom gave it";
    EXPECT_EQ(f.view.messages, QStringList{"после конца"}) << "statements after end still run";

    // PickChoice still copies a visible choice 4's caption into the hidden box.
    f.game.PickChoice(4);
    EXPECT_EQ(f.view.action, "Четвёртый") << "a visible choice 4 still fills the hidden box";

    f.game.NewGame();
    EXPECT_TRUE(f.view.goEnabled);
    EXPECT_TRUE(f.view.actionVisible);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Комната 1");
    EXPECT_TRUE(f.view.visible(1));
}

TEST_F(Scripts, EndWithRoomZeroAndBeyondTheLast)
{
    f.view.messages.clear();
    // end 0 fails on the move before entering the ended state, so Go stays enabled.
    f.game.RunScript("end 0");
    EXPECT_EQ(f.view.messages, QStringList{handlerMessage(err::noCurrentRecord())});
    EXPECT_TRUE(f.view.goEnabled) << "the ended state is not entered";
    EXPECT_EQ(f.view.title, "Virn 1.0b-Комната 2");

    f.game.NewGame();
    f.game.GoToRoom(2);
    // A room beyond the last is not an error, so the ended state is entered while room 2 stays
    // shown with " (end)" added.
    f.game.RunScript("end 99");
    EXPECT_EQ(f.view.title, "Virn 1.0b-Комната 2 (end)");
    EXPECT_FALSE(f.view.goEnabled);
}

TEST_F(Scripts, SixteenBitOverflowsOfAScript)
{
    // 32767 semicolons are 32767 separators, the qint16 maximum, which throws overflow out of
    // RunScript. With 32766 the first statement is empty and ends the script without error.
    EXPECT_EQ(errorOf([&] { f.game.RunScript(QString(32767, u';')); }), err::kOverflow);
    EXPECT_EQ(errorOf([&] { f.game.RunScript(QString(32766, u';')); }), 0);

    f.view.messages.clear();
    QString many;
    // 3000 statements in one script all run, one message each.
    for (int i = 0; i < 3000; ++i)
        many += "msg m;";
    f.game.RunScript(many);
    EXPECT_EQ(f.view.messages.size(), 3000);
}

namespace {

// An interpreter over the quest of a Scripts test with a window and draws of its own.
struct Player
{
    // Members are initialised in declaration order, so display and interpreter must follow the
    // store, view and random they refer to.
    RecordingView view;
    ScriptedRandom random;
    QuestStore store;
    RoomDisplay display{store, view};
    Interpreter interpreter{store, view, display, random};

    Player()
    {
        // This mirrors PickChoice: a click copies the clicked choice's caption into the action
        // box.
        view.onClick = [this](int n) { view.SetActionText(view.GetChoiceCaption(n)); };
        store.Open(QuestStore::kConnection40);
        display.FirstDisplay();
    }

    // Back in room 2 with a clean record and the draws to come.
    void reset(const std::vector<float>& draws)
    {
        // Each round starts in room 2 with a cleared call record and the given draws queued.
        display.GoToRoom(2);
        view.calls.clear();
        random.draws.assign(draws.begin(), draws.end());
        random.drawArguments.clear();
    }
};

// RunScript as its rules state it: statement i - 1 found by ParseStatement, which counts the
// semicolons from the start each time.
void literalRunScript(Interpreter& interpreter, const QString& script)
{
    // A separator count at the qint16 maximum overflows. Otherwise statements 0 to separators run
    // in turn until an empty first part or a statement clears keepGoing. For example, "msg a;; msg
    // b" has two separators: statement 0 shows "a" and statement 1 is empty, so the script stops.
    const qint16 separators = CountSeparators(script);
    if (separators == std::numeric_limits<qint16>::max())
        throw err::overflow();
    for (int i = 1; i <= separators + 1; ++i) {
        StatementParts parts = ParseStatement(static_cast<qint16>(i - 1), script);
        if (parts[0].isEmpty())
            return;
        bool keepGoing = false;
        interpreter.RunStatement(parts, keepGoing);
        if (!keepGoing)
            return;
    }
}

QString generatedScript(std::mt19937& random)
{
    static const QString kPieces[] = {";",
                                      ";",
                                      " ",
                                      "  ",
                                      "\"",
                                      ",",
                                      "msg a",
                                      "msg \"б;в\"",
                                      "% 3",
                                      "% 9",
                                      "% 0",
                                      "% x",
                                      "%5",
                                      "end 4",
                                      "end 0",
                                      "rndm 1",
                                      "rndm -2",
                                      "rand ",
                                      "rand \"% 6,msg г;% 1\"",
                                      "rand \"msg д,end 3\"",
                                      "Msg",
                                      "x",
                                      "3",
                                      "\"% 4;",
                                      ",,",
                                      "rand \"a,b,c\""};
    return virn::testing::generatedScript(random, kPieces, 14);
}

} // namespace

TEST_F(Scripts, RunScriptAgreesWithTheLiteralRulesOnGeneratedScripts)
{
    // A fixed seed makes a failing script reproduce.
    std::mt19937 random(16122026);
    std::uniform_real_distribution<float> draw(0.0f, 1.0f);
    // The two run side by side, so whatever one keeps from a script (the ended state, say) the
    // other keeps too.
    Player walked;
    Player literal;
    for (int round = 0; round < 3000; ++round) {
        const QString script = generatedScript(random);
        std::vector<float> draws(8);
        // Draws are only 0.25 or 0.75, one on each side of the 0.5 boundary, and eight are queued,
        // more than a generated script is expected to use.
        for (float& r : draws)
            r = draw(random) < 0.5f ? 0.25f : 0.75f;

        walked.reset(draws);
        literal.reset(draws);
        // Error codes, view calls, draw arguments and cursor ends must all agree for each script.
        const int walkedError = errorOf([&] { walked.interpreter.RunScript(script); });
        const int literalError = errorOf([&] { literalRunScript(literal.interpreter, script); });
        ASSERT_EQ(walkedError, literalError) << script.toStdString();
        ASSERT_EQ(walked.view.calls, literal.view.calls) << script.toStdString();
        ASSERT_EQ(walked.random.drawArguments, literal.random.drawArguments)
            << script.toStdString();
        ASSERT_EQ(walked.store.Eof(), literal.store.Eof()) << script.toStdString();
        ASSERT_EQ(walked.store.Bof(), literal.store.Bof()) << script.toStdString();
    }
}

TEST_F(Scripts, RunScriptAgreesWithTheLiteralRulesAtTheStatementLimit)
{
    // The scripts sit just under and at the qint16 separator limit. They include semicolons inside
    // quotes, and a room move followed by 2000 messages.
    for (const QString& script :
         {QString(32766, u';'), "msg a;" + QString(32765, u';'), QString(32767, u';'),
          "msg \"" + QString(32766, u';') + "\"", "% 3;" + QString("msg m;").repeated(2000)}) {
        // Fresh Players for each script keep one long script's state from reaching the next.
        Player walked;
        Player literal;
        walked.reset({});
        literal.reset({});
        EXPECT_EQ(errorOf([&] { walked.interpreter.RunScript(script); }),
                  errorOf([&] { literalRunScript(literal.interpreter, script); }))
            << script.size();
        EXPECT_EQ(walked.view.calls, literal.view.calls) << script.size();
    }
}

namespace {

// What the interpreter told: "N" when statement N starts, the text of each message of the
// statement handler or of an unrecognised command.
class LoggingObserver : public ScriptObserver
{
public:
    void statementStarts(int number) override { log << QString::number(number); }
    void statementMessage(const QString& message) override { log << message; }

    QStringList log;
};

} // namespace

TEST_F(Scripts, AnObserverIsToldTheOuterStatementsAndTheHandlersMessages)
{
    LoggingObserver observer;
    f.game.interpreter().setObserver(&observer);
    // The draw takes the first alternative: its statements belong to the "rand".
    f.random.draws = {0.5f};
    // Draw 0.5 takes "прыг", an unrecognised command logged under statement 2 without ending the
    // outer script. "% 4" is statement 3, and "% дом" is statement 4, whose type mismatch the
    // handler reports. That error ends the script, so "% 5" never starts.
    f.game.RunScript(QStringLiteral("msg a; rand \"прыг,% 3\"; % 4; % дом; % 5"));
    EXPECT_EQ(observer.log, (QStringList{"1", "2", "Комманда прыг неверна! Проверьте базу данных",
                                         "3", "4", handlerMessage(err::typeMismatch())}));
    // The messages that "msg" shows are the script's own, not the handler's.
    EXPECT_EQ(f.view.messages, (QStringList{"a", "Комманда прыг неверна! Проверьте базу данных",
                                            handlerMessage(err::typeMismatch())}));

    observer.log.clear();
    // Passing nullptr removes the observer.
    f.game.interpreter().setObserver(nullptr);
    f.game.RunScript(QStringLiteral("прыг"));
    EXPECT_TRUE(observer.log.isEmpty()); // should tell nothing once unset
}
