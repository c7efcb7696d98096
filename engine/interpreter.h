#pragma once

#include "playerview.h"
#include "queststore.h"
#include "randomsource.h"
#include "roomdisplay.h"
#include "runtimeerror.h"
#include "scriptobserver.h"
#include "textf.h"

namespace virn {

/// Runs action scripts: "%" moves to a room, "msg" shows a message, "rndm" moves to room 1
/// or 2 by a draw, "rand" runs one of two alternatives, "end" moves and ends the game.
class Interpreter
{
public:
    Interpreter(QuestStore& store, PlayerView& view, RoomDisplay& display, RandomSource& random);

    /// Runs the statements in order until an empty one, an unrecognised command or a failed
    /// statement. Errors that no statement handler catches (of "msg", of "rand" and of the
    /// overflow of a script of 32,767 semicolons or more) leave as RuntimeError.
    void RunScript(const QString& script);
    /// Carries out one statement; trims both parts in place and sets keepGoing.
    void RunStatement(StatementParts& parts, bool& keepGoing);

    /// `observer` (or none) is told of the statements from now on; it must outlive them.
    void setObserver(ScriptObserver* observer) { m_observer = observer; }

private:
    void reportStatementError(const RuntimeError& error, bool& keepGoing);
    void showStatementMessage(const QString& message);

    QuestStore& m_store;
    PlayerView& m_view;
    RoomDisplay& m_display;
    RandomSource& m_random;
    ScriptObserver* m_observer = nullptr;
    int m_depth = 0;        ///< the scripts being run, the alternatives of "rand" included
    StatementParts m_parts; ///< of the statement being run at depth 1
};

} // namespace virn
