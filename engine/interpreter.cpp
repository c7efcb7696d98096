/*
 * Runs a script statement by statement. StatementWalk splits the script into parts, and
 * RunStatement trims them and carries out the command against the store, the room display and the
 * view. A "rand" alternative runs through a nested call of RunScript from inside a statement, and
 * m_depth tells the outer script from such nested ones.
 */
#include "interpreter.h"

#include "command.h"
#include "numbertext.h"
#include "runtimeerror.h"
#include "statementwalk.h"

namespace virn {

Interpreter::Interpreter(QuestStore& store, PlayerView& view, RoomDisplay& display,
                         RandomSource& random)
    : m_store(store), m_view(view), m_display(display), m_random(random)
{}

void Interpreter::RunScript(const QString& script)
{
    // The depth is given back however the script ends, a raised error included.
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } const depth(m_depth);
    StatementWalk walk(script);
    // The parts of the statements of a script that Go runs keep their memory from one script
    // to the next; an alternative of "rand", run inside a statement, has parts of its own.
    StatementParts alternativeParts;
    // Depth 1 is a script started from outside. A nested alternative gets parts of its own, so
    // m_parts of the outer script stay as they were.
    StatementParts& parts = m_depth == 1 ? m_parts : alternativeParts;
    while (walk.next(parts)) {
        // This check comes before any trimming, so a command part of spaces alone goes on to
        // RunStatement and is reported as unrecognised.
        if (parts[0].isEmpty())
            return;
        if (m_observer && m_depth == 1)
            m_observer->statementStarts(walk.number());
        bool keepGoing = false;
        RunStatement(parts, keepGoing);
        if (!keepGoing)
            return;
    }
}

void Interpreter::reportStatementError(const RuntimeError& error, bool& keepGoing)
{
    showStatementMessage(statementErrorMessage(error.description()));
    keepGoing = false;
}

void Interpreter::showStatementMessage(const QString& message)
{
    if (m_observer)
        m_observer->statementMessage(message);
    m_view.ShowMessage(message);
}

void Interpreter::RunStatement(StatementParts& parts, bool& keepGoing)
{
    parts[0] = trimSpaces(parts[0]);
    parts[1] = trimSpaces(parts[1]);
    const Command command = commandOf(parts[0]);
    const QString& argument = parts[1];

    if (command == Command::GoTo) {
        try {
            m_display.GoToRoom(textToInteger(argument));
            keepGoing = true;
        } catch (const RuntimeError& error) {
            reportStatementError(error, keepGoing);
        }
    } else if (command == Command::Message) {
        m_view.ShowMessage(argument);
        keepGoing = true;
    } else if (command == Command::RandomRoom) {
        try {
            const qint16 x = textToInteger(argument);
            // The draw picks room 1 or room 2: the cursor goes to room 1, then steps 0 or 1. A
            // draw of 0.5 stays on room 1 and a draw of 0.7 moves to room 2.
            m_store.MoveFirst();
            m_random.Reseed();
            const float r = m_random.Draw(x);
            m_store.Move(randomRoomStep(r));
            m_display.ShowRoom();
            keepGoing = true;
        } catch (const RuntimeError& error) {
            reportStatementError(error, keepGoing);
        }
    } else if (command == Command::RandomBranch) {
        // This branch has no handler, so an error from splitting reaches the caller. Errors of the
        // alternative's own statements are reported inside its RunScript, and the outer script
        // goes on either way.
        const Alternatives alternatives = SplitAlternatives(argument);
        m_random.Reseed();
        const float r = m_random.Draw(1);
        if (takesFirstAlternative(r)) {
            RunScript(alternatives[0]);
        } else {
            RunScript(alternatives[1]);
            m_display.ShowRoom();
        }
        keepGoing = true;
    } else if (command == Command::End) {
        try {
            m_display.GoToRoom(textToInteger(argument));
            // These run only once GoToRoom has succeeded; a failed move leaves Go and the choices
            // as they were.
            m_view.SetGoEnabled(false);
            for (int n = 1; n <= 3; ++n)
                m_view.SetChoiceVisible(n, false); // choice 4 stays as the room left it
            m_view.SetActionVisible(false);
            m_view.SetTitle(m_view.GetTitle() + QStringLiteral(" (end)"));
            keepGoing = true;
        } catch (const RuntimeError& error) {
            reportStatementError(error, keepGoing);
        }
    } else {
        // The message names the trimmed command as written, not its lowered form.
        showStatementMessage(unrecognisedCommandMessage(parts[0]));
        keepGoing = false;
    }
}

} // namespace virn
