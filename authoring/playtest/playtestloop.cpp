#include "playtestloop.h"

#include "actionmatch.h"
#include "game.h"
#include "questtable.h"

namespace virn::playtest {

namespace {

// A copy of its own of a text that may refer into the quest's characters, for the report,
// which outlives the quest.
QString owned(const QString& text)
{
    return QString(text.constData(), text.size());
}

bool hasSecret(const QString& thing)
{
    return !thing.isEmpty() && thing != questtable::kNoChoice;
}

bool shorter(const Path& a, const Path& b)
{
    return a.size() < b.size();
}

} // namespace

GameLoop::GameLoop(Report& report, const Options& options, PlaytestQuest& quest)
    : m_report(report), m_options(options), m_quest(quest), m_seeds(options.seed), m_random(m_seeds)
{
    m_report.rooms = quest.roomInfos();
    for (size_t n = 0; n < m_report.rooms.size(); ++n)
        m_numbers.emplace(m_report.rooms[n].id, static_cast<int>(n) + 1);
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
    view.onClick = [&game](int n) { game.PickChoice(n); };
    try {
        game.StartGame();
    } catch (const RuntimeError& e) {
        addFatal(Place{1, QString()}, e, {});
        m_report.startFailed = true;
        return false;
    }
    ++m_report.gamesPlayed;
    m_report.messageBoxes += view.messages.size();
    view.messages.clear();
    m_shown.clear();
    if (game.store().Eof() || game.store().Bof())
        return false;

    Path path;
    std::map<QString, size_t> seen; // window state to the length of the path when it was met
    int room = currentRoom(game);
    markVisited(room);
    qint64 steps = 0;
    for (;;) {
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
        const bool secret = hasSecret(thing);
        if (!view.actionVisible || (offered.empty() && !secret)) {
            ++m_report.deadEnds[room];
            break;
        }

        // A state met before closes a loop: the inputs since then are dropped from the path.
        const QString state = view.signature(room, thing);
        if (const auto it = seen.find(state); it != seen.end()) {
            path.resize(it->second);
            for (auto s = seen.begin(); s != seen.end();)
                s = s->second > path.size() ? seen.erase(s) : std::next(s);
        } else {
            seen.emplace(state, path.size());
        }

        Input input;
        input.room = room;
        if (secret && (offered.empty() || m_seeds() % 8 == 0)) {
            input.text = owned(thing);
            view.SetActionText(thing);
        } else {
            input.choice = offered[static_cast<size_t>(m_seeds() % offered.size())];
            input.text = owned(view.GetChoiceCaption(input.choice));
            view.SelectChoice(input.choice);
        }
        path.push_back(input);
        // The script that Go runs, as Go itself chooses it.
        const int action = actionFor(view.action, view.captions, thing);
        const Place place{room, action == kNoAction ? QString() : scriptFieldOf(action)};
        if (action != kNoAction)
            m_taken[static_cast<size_t>(room)][static_cast<size_t>(action)] = true;
        ++steps;
        try {
            game.SubmitAction();
        } catch (const RuntimeError& e) {
            noteMessages(view, place);
            addFatal(place, e, path);
            break;
        }
        noteMessages(view, place);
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
    for (size_t n = 1; n < m_visited.size(); ++n) {
        if (!m_visited[n])
            m_report.unvisited.push_back(static_cast<int>(n));
    }
    for (size_t n = 1; n < m_visited.size(); ++n) {
        if (!m_visited[n])
            continue;
        for (int c = 1; c <= 4; ++c) {
            if (m_offered[n][static_cast<size_t>(c)] && !m_taken[n][static_cast<size_t>(c)])
                m_report.untaken.emplace_back(static_cast<int>(n), c);
        }
        if (hasSecret(m_report.rooms[n - 1].thing) && !m_taken[n][0])
            m_report.untaken.emplace_back(static_cast<int>(n), 0);
    }
    for (auto& [key, message] : m_messages)
        m_report.messages.push_back(message);
    for (auto& [key, fatal] : m_fatals)
        m_report.fatals.push_back(fatal);
    for (auto& [key, off] : m_offRooms)
        m_report.offRooms.push_back(off);
}

int GameLoop::currentRoom(Game& game)
{
    const auto it =
        m_numbers.find(appendTo(QString(), game.store().FieldValue(QStringLiteral("ID"))));
    return it == m_numbers.end() ? 0 : it->second;
}

void GameLoop::markVisited(int room)
{
    if (room > 0 && static_cast<size_t>(room) < m_visited.size())
        m_visited[static_cast<size_t>(room)] = true;
}

void GameLoop::noteMessages(PlaytestView& view, const Place& place)
{
    m_report.messageBoxes += view.messages.size();
    for (const StatementMessages::Shown& shown : m_shown.shown()) {
        auto& message = m_messages[{place, shown.statement, owned(shown.text)}];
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
    if (fatal.count == 0 || shorter(path, fatal.path))
        fatal.path = path;
    fatal.place = place;
    fatal.number = e.number();
    fatal.description = e.description();
    ++fatal.count;
}

void GameLoop::addOffRooms(const Place& place, const Path& path)
{
    auto& off = m_offRooms[place];
    if (off.count == 0 || shorter(path, off.path))
        off.path = path;
    off.place = place;
    ++off.count;
}

} // namespace virn::playtest
