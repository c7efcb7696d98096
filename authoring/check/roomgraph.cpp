#include "roomgraph.h"

#include "actionmatch.h"
#include "checkfields.h"
#include "questtable.h"
#include "roomdisplay.h"
#include "runtimeerror.h"

#include <algorithm>
#include <deque>
#include <iterator>

namespace virn::authoring {

namespace {

QString choiceName(const Room& room, int source)
{
    if (source == 0)
        return QStringLiteral("секретное действие ") + quoted(room.thing.value_or(QString()));
    return QStringLiteral("выбор %1 ").arg(source) +
           quoted(room.captions[static_cast<size_t>(source - 1)].value_or(QString()));
}

// Checks the script of one action that can run and adds its findings at the room.
ScriptReport checkScript(const Room& room, int source, bool offered, int roomCount,
                         ScriptChecker& scripts, std::vector<Finding>& findings)
{
    const QString field = scriptFieldOf(source);
    const NullableText& script =
        source == 0 ? room.dthing : room.scripts[static_cast<size_t>(source - 1)];
    if (!script) {
        Finding& finding = findings.emplace_back(roomFinding(
            room, FindingKind::NullScript, field, {},
            QStringLiteral("сценарий ") + field + QStringLiteral(" пуст (NULL); ") +
                (offered ? QStringLiteral("его запускает ") + choiceName(room, source) +
                               QStringLiteral(", и после «Идти» ")
                         : QStringLiteral("скрытый выбор %1 выполняется, когда игрок вводит "
                                          "«non», и тогда после «Идти» ")
                               .arg(source)) +
                fatalEnd(err::invalidUseOfNull())));
        // Only typing "non" runs a hidden choice's script.
        if (!offered)
            finding.severity = Severity::Note;
        return {};
    }
    if (!offered)
        return {};
    ScriptReport report = scripts.analyse(*script, roomCount);
    for (Finding& finding : report.findings) {
        finding.room = room.number;
        finding.field = field;
        findings.push_back(std::move(finding));
    }
    report.findings.clear();
    if (report.runsNothing && source > 0) {
        findings.push_back(
            roomFinding(room, FindingKind::ChoiceRunsNothing, field, *script,
                        choiceName(room, source) +
                            QStringLiteral(" показан, но его сценарий не выполняет ни одного "
                                           "оператора: «Идти» ничего не сделает")));
    }
    return report;
}

// The lower-cased captions q1 to q4 (index 0 to 3) and secret action (index 4) of a room, as
// Go lowers them to compare them with the action text; a null field stays null.
using LoweredActions = std::array<QString, 5>;

const NullableText& actionText(const Room& room, size_t slot)
{
    return slot < 4 ? room.captions[slot] : room.thing;
}

// Lowers the actions of room after room. A text that is the very string of the previous
// room's same field (the shared copies of repeated captions) keeps its lower-cased form.
class ActionLowering
{
public:
    const LoweredActions& of(const Room& room)
    {
        for (size_t slot = 0; slot < 5; ++slot) {
            const NullableText& text = actionText(room, slot);
            if (!text) {
                m_source[slot] = QString();
                m_lowered[slot] = QString();
                continue;
            }
            // The same characters: a shared copy, or a text that refers to the same place.
            if (!m_source[slot].isNull() && m_source[slot].constData() == text->constData() &&
                m_source[slot].size() == text->size())
                continue;
            m_source[slot] = *text;
            m_lowered[slot] = text->toLower();
        }
        return m_lowered;
    }

private:
    std::array<QString, 5> m_source;
    LoweredActions m_lowered;
};

// The action that Go runs when the action text is the action `slot` (index as in
// LoweredActions) of the room: a choice, the secret action or none.
int actionRunBy(const LoweredActions& lowered, const Room& room, size_t slot)
{
    std::array<const QString*, 5> actions{};
    for (size_t i = 0; i < 5; ++i)
        actions[i] = actionText(room, i) ? &lowered[i] : nullptr;
    return actionForLowered(lowered[slot], actions);
}

std::array<bool, 5> runnableActions(const Room& room, const LoweredActions& lowered)
{
    // Only the action that Go picks for a text ever runs; a null caption never gets that far.
    std::array<bool, 5> runs{};
    for (int n = 1; n <= 4; ++n)
        runs[size_t(n)] =
            room.captions[size_t(n - 1)] && actionRunBy(lowered, room, size_t(n - 1)) == n;
    runs[0] = hasSecretAction(room.thing) && actionRunBy(lowered, room, 4) == kSecretAction;
    return runs;
}

} // namespace

std::array<bool, 5> runnableActions(const Room& room)
{
    ActionLowering lowering;
    return runnableActions(room, lowering.of(room));
}

struct RoomChecker::State
{
    ActionLowering lowering;
    ScriptChecker scripts;
};

RoomChecker::RoomChecker() : m_state(std::make_unique<State>()) {}
RoomChecker::RoomChecker(RoomChecker&&) noexcept = default;
RoomChecker& RoomChecker::operator=(RoomChecker&&) noexcept = default;
RoomChecker::~RoomChecker() = default;

void RoomChecker::check(const Room& room, int roomCount, RoomPart& part)
{
    State& state = *m_state;
    part.findings.clear();
    part.exits.clear();
    checkFields(room, part.findings);
    const LoweredActions& lowered = state.lowering.of(room);
    const std::array<bool, 5> runs = runnableActions(room, lowered);
    for (int source = 1; source <= 4; ++source) {
        const QString& caption = room.captions[static_cast<size_t>(source - 1)].value_or(QString());
        if (!runs[static_cast<size_t>(source)]) {
            if (offersChoice(room.captions[static_cast<size_t>(source - 1)])) {
                const int earlier = actionRunBy(lowered, room, size_t(source - 1));
                part.findings.push_back(roomFinding(
                    room, FindingKind::CaptionLikeAnEarlierOne, QStringLiteral("q%1").arg(source),
                    caption,
                    quoted(caption) +
                        QStringLiteral(" совпадает с надписью выбора %1 без учёта регистра; "
                                       "«Идти» выполнит сценарий d%1, а d%2 не выполнится "
                                       "никогда")
                            .arg(earlier)
                            .arg(source)));
            }
            continue;
        }
        const bool offered = offersChoice(room.captions[static_cast<size_t>(source - 1)]);
        // Of the hidden choices only the first "non" runs, when the player types it.
        if (!offered && showsChoice(caption))
            continue;
        const ScriptReport report =
            checkScript(room, source, offered, roomCount, state.scripts, part.findings);
        for (const Outcome& outcome : report.outcomes) {
            if (outcome.place != CursorPlace::Room)
                continue;
            part.exits.push_back(
                {room.number, outcome.room, source, caption, outcome.way, outcome.ended});
        }
    }
    if (hasSecretAction(room.thing)) {
        if (!runs[0]) {
            if (*room.thing != questtable::kNoChoice) {
                part.findings.push_back(roomFinding(
                    room, FindingKind::SecretLikeACaption, QStringLiteral("thing"), *room.thing,
                    QStringLiteral("секретное действие ") + quoted(*room.thing) +
                        QStringLiteral(" совпадает с надписью выбора без учёта регистра; "
                                       "выбор выигрывает, и dthing не выполнится никогда")));
            }
        } else {
            const ScriptReport report =
                checkScript(room, 0, true, roomCount, state.scripts, part.findings);
            for (const Outcome& outcome : report.outcomes) {
                if (outcome.place != CursorPlace::Room)
                    continue;
                part.exits.push_back(
                    {room.number, outcome.room, 0, *room.thing, outcome.way, outcome.ended});
            }
        }
    }
}

struct GraphBuilder::State
{
    int count = 0;
    RoomGraph graph;
    RoomChecker checker;
    RoomPart part;
};

GraphBuilder::GraphBuilder(int roomCount) : m_state(std::make_unique<State>())
{
    const auto size = static_cast<size_t>(std::max(roomCount, 0));
    m_state->count = roomCount;
    RoomGraph& graph = m_state->graph;
    graph.exitStart.assign(size + 1, 0);
    // Two ways on from a room, as most rooms have; more make the array grow.
    graph.allExits.reserve(2 * size);
}

GraphBuilder::GraphBuilder(GraphBuilder&&) noexcept = default;
GraphBuilder& GraphBuilder::operator=(GraphBuilder&&) noexcept = default;
GraphBuilder::~GraphBuilder() = default;

void GraphBuilder::add(const Room& room)
{
    State& state = *m_state;
    RoomGraph& graph = state.graph;
    state.checker.check(room, state.count, state.part);
    std::move(state.part.findings.begin(), state.part.findings.end(),
              std::back_inserter(graph.findings));
    graph.allExits.insert(graph.allExits.end(), state.part.exits.begin(), state.part.exits.end());
    graph.exitStart[size_t(room.number)] = graph.allExits.size();
}

RoomGraph GraphBuilder::finish(const Quest& quest)
{
    return completeGraph(std::move(m_state->graph), quest);
}

RoomGraph completeGraph(RoomGraph graph, const Quest& quest)
{
    const int count = quest.roomCount();
    const auto size = static_cast<size_t>(count);
    if (count == 0) {
        graph.findings.push_back(Finding::of(
            FindingKind::NoRooms, 0, {}, 0, {},
            QStringLiteral("в таблице virn нет ни одной комнаты; игрок покажет пустое окно, "
                           "«Идти» ничего не сделает, а после «Новая игра» ") +
                fatalEnd(err::noCurrentRecord())));
        return graph;
    }
    graph.reachable.assign(size, false);
    graph.ending.assign(size, false);
    graph.reachesEnding.assign(size, false);
    std::vector<bool> endsHere(size, false); // some action of the room ends the game
    for (const Exit& exit : graph.allExits) {
        if (exit.ends) {
            graph.ending[size_t(exit.to - 1)] = true;
            endsHere[size_t(exit.from - 1)] = true;
        }
    }

    // Room 1 and every room that an exit from a reached room leads to.
    std::deque<int> queue{1};
    graph.reachable[0] = true;
    while (!queue.empty()) {
        const int room = queue.front();
        queue.pop_front();
        for (const Exit& exit : graph.exitsOf(room)) {
            if (!graph.reachable[size_t(exit.to - 1)]) {
                graph.reachable[size_t(exit.to - 1)] = true;
                queue.push_back(exit.to);
            }
        }
    }
    // Backwards from the endings and from the rooms whose actions end the game.
    // The rooms that lead into each room, one flat list: those into room r are
    // intoFrom[intoStart[r - 1]] up to intoFrom[intoStart[r]].
    std::vector<size_t> intoStart(size + 1, 0);
    for (const Exit& exit : graph.allExits) {
        if (!exit.ends)
            ++intoStart[size_t(exit.to)];
    }
    for (size_t r = 1; r <= size; ++r)
        intoStart[r] += intoStart[r - 1];
    std::vector<int> intoFrom(intoStart[size]);
    {
        std::vector<size_t> next(intoStart.begin(), intoStart.end() - 1);
        for (const Exit& exit : graph.allExits) {
            if (!exit.ends)
                intoFrom[next[size_t(exit.to - 1)]++] = exit.from;
        }
    }
    for (int room = 1; room <= count; ++room) {
        if (graph.ending[size_t(room - 1)] || endsHere[size_t(room - 1)]) {
            graph.reachesEnding[size_t(room - 1)] = true;
            queue.push_back(room);
        }
    }
    while (!queue.empty()) {
        const int room = queue.front();
        queue.pop_front();
        for (size_t k = intoStart[size_t(room - 1)]; k < intoStart[size_t(room)]; ++k) {
            const int from = intoFrom[k];
            if (!graph.reachesEnding[size_t(from - 1)]) {
                graph.reachesEnding[size_t(from - 1)] = true;
                queue.push_back(from);
            }
        }
    }

    // Per ending, the rooms whose "end" leads there, each once, in room order: the exits are
    // listed room by room, so a room's repeats come one after another.
    std::vector<std::vector<int>> endedFrom(size);
    for (const Exit& exit : graph.allExits) {
        std::vector<int>& from = endedFrom[size_t(exit.to - 1)];
        if (exit.ends && (from.empty() || from.back() != exit.from))
            from.push_back(exit.from);
    }
    const bool anyEnding =
        std::find(graph.ending.begin(), graph.ending.end(), true) != graph.ending.end();
    // Room by room from the graph alone: a room's own fields are read only for a finding.
    for (int number = 1; number <= count; ++number) {
        const auto i = size_t(number - 1);
        const Room& room = quest.rooms[i];
        if (!graph.reachable[i]) {
            graph.findings.push_back(roomFinding(
                room, FindingKind::Unreachable, {}, room.title(),
                QStringLiteral("в комнату нельзя попасть из комнаты 1 ни выбором, ни секретным "
                               "действием")));
        } else if (anyEnding && !graph.reachesEnding[i]) {
            graph.findings.push_back(
                roomFinding(room, FindingKind::NoEndingReachable, {}, room.title(),
                            QStringLiteral("из этой комнаты не дойти ни до одной концовки")));
        }
        const std::span<const Exit> exits = graph.exitsOf(number);
        const bool wayOn = std::any_of(exits.begin(), exits.end(),
                                       [&](const Exit& exit) { return exit.to != number; });
        if (!wayOn && !graph.ending[i]) {
            graph.findings.push_back(roomFinding(
                room, FindingKind::NoWayOn, {}, room.title(),
                QStringLiteral("из комнаты нет пути дальше: ни один показанный выбор и ни "
                               "секретное действие никуда не ведут, а концовкой она не "
                               "является")));
        }
        if (graph.ending[i]) {
            QStringList from;
            for (const int number : endedFrom[i])
                from << QString::number(number);
            graph.findings.push_back(
                roomFinding(room, FindingKind::Ending, {}, room.title(),
                            QStringLiteral("концовка: здесь игру заканчивает «end» из комнаты ") +
                                from.join(QStringLiteral(", "))));
        }
    }
    if (!anyEnding) {
        graph.findings.push_back(Finding::of(FindingKind::NoEnding, 0, {}, 0, {},
                                             QStringLiteral("в квесте нет ни одной концовки: ни "
                                                            "один оператор «end» не ведёт в "
                                                            "комнату")));
    }
    std::stable_sort(graph.findings.begin(), graph.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.room < b.room; });
    return graph;
}

RoomGraph buildGraph(const Quest& quest)
{
    GraphBuilder builder(quest.roomCount());
    for (const Room& room : quest.rooms)
        builder.add(room);
    return builder.finish(quest);
}

} // namespace virn::authoring
