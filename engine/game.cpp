/*
 * Ties the store, the room display and the interpreter to one window and carries out the window's
 * entries, which move through the store that StartGame opens.
 */
#include "game.h"

#include "actionmatch.h"
#include "runtimeerror.h"

namespace virn {

// Members are built in their declared order, so m_store exists before m_display and m_interpreter
// take references to it.
Game::Game(PlayerView& view, RandomSource& random)
    : m_view(view), m_display(m_store, view), m_interpreter(m_store, view, m_display, random)
{}

void Game::openAndShow(const QString& connectionString)
{
    m_store.Open(connectionString);
    m_display.FirstDisplay();
}

void Game::StartGame()
{
    try {
        openAndShow(QuestStore::kConnection40);
    } catch (const RuntimeError&) {
        // Whatever the first attempt put on the window stays until it is overwritten.
        openAndShow(QuestStore::kConnection351);
    }
}

void Game::NewGame()
{
    m_store.MoveFirst();
    m_view.SetGoEnabled(true);
    for (int n = 1; n <= 3; ++n)
        m_view.SetChoiceVisible(n, true); // choice 4 is left to ShowRoom
    m_view.SetActionVisible(true);
    m_display.ShowRoom();
}

void Game::StopGame()
{
    m_store.Close();
}

void Game::PickChoice(int n)
{
    m_view.SetActionText(m_view.GetChoiceCaption(n));
}

void Game::SubmitAction()
{
    // When the cursor stands off the rows (before the first or after the last), Go does nothing
    // and shows no message.
    if (m_store.Eof() || m_store.Bof())
        return;
    const QString actionText = m_view.GetActionText();
    const int action = actionFor(
        actionText, [this](int n) { return m_view.GetChoiceCaption(n); }, curThing());
    if (action != kNoAction) {
        m_interpreter.RunScript(asText(m_store.FieldValue(scriptFieldOf(action))));
        return;
    }
    m_view.ShowMessage(QStringLiteral("Введите корректную комманду!"));
}

} // namespace virn
