/*
 * Plays random games through the real engine and gathers what they meet into the report. The
 * constructor copies the rooms into the report and maps cursor positions to room numbers. Each
 * playGame builds a fresh window and Game on the shared quest and generators, then steps until an
 * ending, a dead end, the step limit, a fatal error or a cursor off the rooms, counting per room
 * as it goes. finish, run after the last game, turns the per-room flags and keyed maps into the
 * report's lists.
 */
#include "playtestloop.h"

#include "actionmatch.h"
#include "game.h"
#include "roomdisplay.h"

#include <QHash>

namespace virn::playtest {

namespace {

// A copy of its own of a text that may refer into the quest's characters, for the report,
// which outlives the quest.
QString owned(const QString& text)
{
    // Building from a pointer and a length copies the characters, so the result stops sharing the
    // quest's buffer.
    return QString(text.constData(), text.size());
}

Path owned(const Path& path)
{
    Path copy = path;
    for (Input& input : copy)
        input.text = owned(input.text);
    return copy;
}

bool shorter(const Path& a, const Path& b)
{
    return a.size() < b.size();
}

} // namespace

// m_random holds a reference to m_seeds, which is declared first and so built first; the inputs
// picked here and the scripts' reseeds both draw from one sequence started at options.seed.
GameLoop::GameLoop(Report& report, const Options& options, PlaytestQuest& quest)
    : m_report(report), m_options(options), m_quest(quest), m_seeds(options.seed), m_random(m_seeds)
{
    m_report.rooms = quest.roomInfos();
    // The cursor stands on room n + 1 at position n; the report names it by the first room of
    // its ID.
    std::map<QString, int> numbers;
    m_roomAt.reserve(m_report.rooms.size());
    // emplace leaves an ID already met with its first number, so rooms with IDs a, b, a give
    // m_roomAt {1, 2, 1}.
    for (size_t n = 0; n < m_report.rooms.size(); ++n)
        m_roomAt.push_back(
            numbers.emplace(m_report.rooms[n].id, static_cast<int>(n) + 1).first->second);
    // Indexed by room number, so there is one more slot than rooms, and slot 0 is never marked. In
    // the five flags, index 0 is the secret action and 1..4 are the choices.
    m_visited.assign(m_report.rooms.size() + 1, false);
    m_taken.assign(m_report.rooms.size() + 1, {false, false, false, false, false});
    m_offered.assign(m_report.rooms.size() + 1, {false, false, false, false, false});
}

bool GameLoop::playGame()
{
    PlaytestView view;
    Game game(view, m_random);
    m_quest.serve(game.store());
    game.interpreter().setObserver(&m_shown);
    // Selecting a choice in the view clicks it in the game, as the main window does.
    view.onClick = [&game](int n) { game.PickChoice(n); };
    try {
        game.StartGame();
    } catch (const RuntimeError& e) {
        // A failed start is filed at room 1 with no field and an empty path.
        addFatal(Place{1, QString()}, e, {});
        m_report.startFailed = true;
        return false;
    }
    ++m_report.gamesPlayed;
    m_report.messageBoxes += view.messages.size();
    view.messages.clear();
    m_shown.clear();
    // A start that leaves the cursor off the rooms still counts as a played game, but it returns
    // false at once, as a failed start does.
    if (game.store().Eof() || game.store().Bof())
        return false;

    Path path;
    // The window's state before input i of the path is states[i], and `seen` gives i for it.
    std::vector<PlaytestView::State> states;
    QHash<PlaytestView::State, size_t> seen;
    int room = currentRoom(game);
    markVisited(room);
    qint64 steps = 0;
    for (;;) {
        // Go disabled means the game ended in this room.
        if (!view.goEnabled) {
            ++m_report.endings[room];
            break;
        }
        if (steps >= m_options.steps) {
            ++m_report.loopGames;
            ++m_report.loops[room];
            break;
        }
        const QString thing = game.curThing();
        std::vector<int> offered;
        for (int n = 1; n <= 4; ++n) {
            if (view.shown[static_cast<size_t>(n - 1)]) {
                offered.push_back(n);
                m_offered[static_cast<size_t>(room)][static_cast<size_t>(n)] = true;
            }
        }
        // Typing the secret action is worth a try where Go runs dthing for it, not a choice.
        const bool secret =
            hasSecretAction(thing) && actionFor(thing, view.captions, thing) == kSecretAction;
        // With the action box hidden, nothing can be entered. With it shown, a dead end is a room
        // with no visible choice and no secret action to type.
        if (!view.actionVisible || (offered.empty() && !secret)) {
            ++m_report.deadEnds[room];
            break;
        }

        // A state met before closes a loop: the inputs since then are dropped from the path.
        PlaytestView::State state = view.state(room, thing);
        if (const auto it = seen.constFind(state); it != seen.cend()) {
            // Before each check, states has as many entries as path. For example, with states s0
            // s1 s2, three inputs, and s1 met again: at is 1, the path keeps its first input, s2
            // leaves seen, and states becomes s0 s1. Recorded paths therefore hold no loops.
            const size_t at = it.value();
            path.resize(at);
            for (size_t i = at + 1; i < states.size(); ++i)
                seen.remove(states[i]);
            states.resize(at + 1);
        } else {
            seen.insert(state, path.size());
            states.push_back(std::move(state));
        }

        Input input;
        input.room = room;
        // Typing is forced when no choice shows; otherwise it happens 1 time in 8. The else branch
        // only runs with offered non-empty, because an empty list without a secret action already
        // ended the game above.
        if (secret && (offered.empty() || m_seeds() % 8 == 0)) {
            input.text = thing;
            view.SetActionText(thing);
        } else {
            input.choice = offered[static_cast<size_t>(m_seeds() % offered.size())];
            input.text = view.GetChoiceCaption(input.choice);
            // SelectChoice fires onClick, so the game hears the click before Go is pressed.
            view.SelectChoice(input.choice);
        }
        path.push_back(input);
        // The script that Go runs, as Go itself chooses it.
        const int action = actionFor(view.action, view.captions, thing);
        // When Go runs no script, the place has an empty field.
        const Place place{room, action == kNoAction ? QString() : scriptFieldOf(action)};
        if (action != kNoAction)
            m_taken[static_cast<size_t>(room)][static_cast<size_t>(action)] = true;
        // Counted before Go, so a step that raises still counts.
        ++steps;
        try {
            game.SubmitAction();
        } catch (const RuntimeError& e) {
            // Messages shown before the error are kept under the same place.
            noteMessages(view, place);
            addFatal(place, e, path);
            break;
        }
        noteMessages(view, place);
        // The cursor is off the rooms after Go. If Go is disabled, the game ended behind the last
        // room (room 0); otherwise Go is left with no room to act in.
        if (game.store().Eof() || game.store().Bof()) {
            if (!view.goEnabled) {
                ++m_report.endings[0];
            } else {
                addOffRooms(place, path);
            }
            break;
        }
        room = currentRoom(game);
        markVisited(room);
    }
    m_report.totalSteps += steps;
    m_report.longest = std::max(m_report.longest, steps);
    return true;
}

void GameLoop::finish()
{
    // Room numbers run from 1 to the number of rooms; slot 0 is skipped.
    for (size_t n = 1; n < m_visited.size(); ++n) {
        if (!m_visited[n])
            m_report.unvisited.push_back(static_cast<int>(n));
    }
    // Untaken choices are listed only for visited rooms, and only for choices that were offered
    // there at least once.
    for (size_t n = 1; n < m_visited.size(); ++n) {
        if (!m_visited[n])
            continue;
        for (int c = 1; c <= 4; ++c) {
            if (m_offered[n][static_cast<size_t>(c)] && !m_taken[n][static_cast<size_t>(c)])
                m_report.untaken.emplace_back(static_cast<int>(n), c);
        }
        const RoomInfo& info = m_report.rooms[n - 1];
        // The secret action counts as available when typing the room's stored thing, matched
        // against its stored captions, picks it.
        if (hasSecretAction(info.thing) &&
            actionFor(info.thing, info.captions, info.thing) == kSecretAction && !m_taken[n][0])
            m_report.untaken.emplace_back(static_cast<int>(n), 0);
    }
    // The maps are copied in key order, so the report's lists come out sorted by place first.
    for (auto& [key, message] : m_messages)
        m_report.messages.push_back(message);
    for (auto& [key, fatal] : m_fatals)
        m_report.fatals.push_back(fatal);
    for (auto& [key, off] : m_offRooms)
        m_report.offRooms.push_back(off);
}

int GameLoop::currentRoom(Game& game)
{
    const qint64 position = game.store().position();
    // Any position outside 0 to rooms - 1 gives room 0.
    return position >= 0 && position < static_cast<qint64>(m_roomAt.size())
               ? m_roomAt[static_cast<size_t>(position)]
               : 0;
}

void GameLoop::markVisited(int room)
{
    // Room 0 and out-of-range numbers are not marked.
    if (room > 0 && static_cast<size_t>(room) < m_visited.size())
        m_visited[static_cast<size_t>(room)] = true;
}

void GameLoop::noteMessages(PlaytestView& view, const Place& place)
{
    // Every message box counts toward the total, but only the interpreter's statement messages are
    // grouped, by place, statement and text.
    m_report.messageBoxes += view.messages.size();
    for (const StatementMessages::Shown& shown : m_shown.shown()) {
        auto& message = m_messages[{place, shown.statement, owned(shown.text)}];
        // A count of 0 means operator[] has just created the entry.
        if (message.count == 0) {
            message.place = place;
            message.statement = shown.statement;
            message.text = owned(shown.text);
        }
        ++message.count;
    }
    view.messages.clear();
    m_shown.clear();
}

void GameLoop::addFatal(const Place& place, const RuntimeError& e, const Path& path)
{
    auto& fatal = m_fatals[{place, e.number(), e.description()}];
    // Keeps the shortest path; a path of equal length leaves the first one found. For example,
    // paths of 5 and then 3 inputs leave the 3.
    if (fatal.count == 0 || shorter(path, fatal.path))
        fatal.path = owned(path);
    fatal.place = place;
    fatal.number = e.number();
    fatal.description = e.description();
    ++fatal.count;
}

void GameLoop::addOffRooms(const Place& place, const Path& path)
{
    auto& off = m_offRooms[place];
    // Same shortest-path rule as for fatals, but keyed by place alone.
    if (off.count == 0 || shorter(path, off.path))
        off.path = owned(path);
    off.place = place;
    ++off.count;
}

} // namespace virn::playtest
