#pragma once

#include "interpreter.h"
#include "playerview.h"
#include "queststore.h"
#include "randomsource.h"
#include "roomdisplay.h"

namespace virn {

/// The engine state of one main window, and the five entries the window calls. Each entry
/// runs to its end; none catches an error except StartGame's provider fallback.
class Game
{
public:
    Game(PlayerView& view, RandomSource& random);

    /// Opens the store and shows room 1; an error of the first attempt (4.0 provider) leads
    /// silently to a second one with the 3.51 provider, whose errors go to the caller.
    void StartGame();
    /// Back to room 1, out of the ended state. Raises on an empty table.
    void NewGame();
    /// Closes the store.
    void StopGame();
    /// Copies choice n's caption into the action box.
    void PickChoice(int n);
    /// Runs the script of the choice or secret action that the action text names.
    void SubmitAction();

    void ShowRoom() { m_display.ShowRoom(); }
    void GoToRoom(qint16 n) { m_display.GoToRoom(n); }
    void RunScript(const QString& script) { m_interpreter.RunScript(script); }

    QuestStore& store() { return m_store; }
    Interpreter& interpreter() { return m_interpreter; }
    const QString& curThing() const { return m_display.curThing(); }

private:
    void openAndShow(const QString& connectionString);

    PlayerView& m_view;
    QuestStore m_store;
    RoomDisplay m_display;
    Interpreter m_interpreter;
};

} // namespace virn
