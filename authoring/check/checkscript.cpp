/*
 * Follows a script statement by statement without running it and works out where the cursor can
 * stand afterwards and what goes wrong on the way. ScriptChecker::analyse starts one ScriptRun
 * from a single default Outcome and collects the possible end states with duplicates removed.
 * ScriptRun::run moves every candidate state together for GoTo and End, forks the set for
 * RandomRoom, and recurses one depth deeper for each alternative of RandomBranch. The per-depth
 * statement buffers belong to ScriptChecker and are lent to each run, so they keep their capacity
 * from script to script. Findings are recorded with room 0 and no field, and the caller fills
 * those in.
 */
#include "checkscript.h"

#include "command.h"
#include "numbertext.h"
#include "randomsource.h"
#include "roomcount.h"
#include "runtimeerror.h"
#include "statementwalk.h"

#include <algorithm>
#include <optional>

namespace virn::authoring {

namespace {

using StatementBuffers = std::deque<StatementParts>;

// The statements of one script run over a set of cursor states, as RunScript takes them: the
// stops of a script (empty statement, unrecognised command, failed statement) do not depend on
// where the cursor stands, so one pass serves every state.
class ScriptRun
{
public:
    // Holds references only: the findings vector and the buffers belong to the caller and must
    // outlive the run.
    ScriptRun(int roomCount, std::vector<Finding>& findings, StatementBuffers& buffers)
        : m_roomCount(roomCount), m_findings(findings), m_buffers(buffers)
    {}

    // Returns the states after the script; none when the player ends with a run-time error.
    // `depth` counts the "rand" statements around the script.
    std::vector<Outcome> run(const QString& script, std::vector<Outcome> states, Way moveWay,
                             int outerStatement, const QString& context, size_t depth = 0);

    // Set only when the first statement of the top-level script is empty; statements inside an
    // alternative never set it.
    bool runsNothing = false;

private:
    // Room 0 and no field; callers of ScriptReport attach the room and field afterwards.
    void add(FindingKind kind, int statement, const QString& text, const QString& message)
    {
        m_findings.push_back(Finding::of(kind, 0, {}, statement, text, message));
    }
    static void moveAll(std::vector<Outcome>& states, CursorPlace place, int room, Way way,
                        bool ends);

    int m_roomCount;
    std::vector<Finding>& m_findings;
    StatementBuffers& m_buffers;
};

// All states take the same move, because a statement acts the same wherever the cursor stood.
void ScriptRun::moveAll(std::vector<Outcome>& states, CursorPlace place, int room, Way way,
                        bool ends)
{
    for (Outcome& state : states) {
        state.place = place;
        state.room = room;
        state.way = way;
        // Ended is sticky: a state that an earlier End finished stays finished after a later move.
        state.ended = state.ended || ends;
    }
}

// Keeps the first of equal states, in their order.
void unique(std::vector<Outcome>& states)
{
    // Compacts in place: kept marks the end of the distinct prefix, and a state is copied there
    // only if it is not already in it; e.g. [A, B, A, C] becomes [A, B, C].
    auto kept = states.begin();
    for (auto state = states.begin(); state != states.end(); ++state) {
        if (std::find(states.begin(), kept, *state) == kept)
            *kept++ = *state;
    }
    states.erase(kept, states.end());
}

std::vector<Outcome> ScriptRun::run(const QString& script, std::vector<Outcome> states, Way moveWay,
                                    int outerStatement, const QString& context, size_t depth)
{
    // The parts of this depth's statements; a deque keeps the outer depths' parts in place.
    if (m_buffers.size() <= depth)
        m_buffers.resize(depth + 1);
    // Each depth needs its own buffer because a nested run for an alternative overwrites its parts
    // while the outer statement's command and argument views still point into the outer buffer.
    StatementParts& parts = m_buffers[depth];
    // Only alternatives get a positive outerStatement, and every finding inside one is then
    // reported at the number of the enclosing statement.
    const bool nested = outerStatement > 0;
    std::optional<StatementWalk> walk;
    try {
        // Building the walk can throw before any statement is read; that error is reported as too
        // many semicolons.
        walk.emplace(script);
    } catch (const RuntimeError& error) {
        add(FindingKind::TooManySemicolons, nested ? outerStatement : 0, {},
            context + QStringLiteral("в сценарии 32767 или больше точек с запятой; ") +
                fatalEnd(error) + QStringLiteral(", не выполнив ни одного оператора"));
        // An empty outcome set stands for a run-time error of the player, so the caller records no
        // exit.
        return {};
    }
    // The statements as RunScript takes them.
    while (walk->next(parts)) {
        // The walk numbers statements from 1; i is the 0-based index.
        const int i = walk->number() - 1;
        const int number = nested ? outerStatement : i + 1;
        // An empty statement ends the script, and any moves made before it stand in the returned
        // states.
        if (parts[0].isEmpty()) {
            if (i == 0 && !nested)
                runsNothing = true;
            // The warning is raised only when walk->anyCommandAfter reports a command that would
            // never run.
            if (walk->anyCommandAfter()) {
                add(FindingKind::AfterAnEmptyStatement, number, {},
                    context + QStringLiteral("оператор %1 пуст, и на нём сценарий заканчивается; "
                                             "операторы после него никогда не выполнятся")
                                  .arg(i + 1));
            }
            return states;
        }
        const QStringView command = trimSpaces(QStringView(parts[0]));
        const QStringView argument = trimSpaces(QStringView(parts[1]));
        // The statement as findings quote it, made only for a finding.
        const auto statementText = [&command, &argument] {
            // Built only when a finding needs it; e.g. command "end" with argument "7" is quoted
            // as "end 7", and an empty argument adds no blank.
            QString text = command.toString();
            if (!argument.isEmpty())
                text += u' ' + argument.toString();
            return text;
        };
        bool stops = false;
        QString stopReason;
        const Command kind = commandOf(command);
        switch (kind) {
        case Command::GoTo:
        case Command::End: {
            const bool ends = kind == Command::End;
            qint16 n = 0;
            try {
                // textToInteger reads a 16-bit value; an overflow error becomes NumberOutOfRange
                // and any other error NotARoomNumber, and either one stops the script with the
                // states unmoved.
                n = textToInteger(argument);
            } catch (const RuntimeError& error) {
                const bool range = error.number() == err::kOverflow;
                add(range ? FindingKind::NumberOutOfRange : FindingKind::NotARoomNumber, number,
                    statementText(),
                    context + quoted(statementText()) + QStringLiteral(": ") +
                        (range ? QStringLiteral("номер комнаты вне диапазона от -32768 до 32767")
                               : quoted(argument.toString()) +
                                     QStringLiteral(" — не номер комнаты")) +
                        QStringLiteral("; игрок покажет сообщение ") +
                        quoted(statementErrorMessage(error.description())) +
                        QStringLiteral(" и остановит сценарий"));
                stops = true;
                stopReason = quoted(statementText());
                break;
            }
            // GoToRoom is MoveFirst and Move(n - 1): below room 1 the cursor stops before the
            // first room, above the last after it, neither an error of the move itself.
            if (n <= 0) {
                add(FindingKind::RoomBelowTheFirst, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(" ведёт в комнату %1, а комнаты "
                                       "нумеруются с 1; игрок покажет "
                                       "сообщение ")
                            .arg(n) +
                        quoted(statementErrorMessage(err::noCurrentRecord().description())) +
                        QStringLiteral(", остановит сценарий, и «Идти» перестанет действовать "
                                       "до новой игры"));
                // The states still move, to before the first room with room 0 and not ended, so
                // the outcome records where the cursor actually stays.
                moveAll(states, CursorPlace::BeforeFirst, 0, moveWay, false);
                stops = true;
                stopReason = quoted(statementText());
            } else if (n > m_roomCount) {
                add(FindingKind::RoomAboveTheLast, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(" ведёт в комнату %1, а в квесте %2; игрок останется на "
                                       "месте, и ")
                            .arg(n)
                            .arg(roomCountText(m_roomCount)) +
                        (ends ? QStringLiteral("игра закончится в прежней комнате")
                              : QStringLiteral("«Идти» перестанет действовать до новой игры")));
                moveAll(states, CursorPlace::AfterLast, 0, moveWay, ends);
            } else {
                // The usual case: every state lands on room n with the way of this level, ended if
                // the command is End.
                moveAll(states, CursorPlace::Room, n, moveWay, ends);
            }
            break;
        }
        // Message moves nothing, so the states pass through unchanged.
        case Command::Message:
            break;
        case Command::RandomRoom: {
            qint16 x = 0;
            try {
                x = textToInteger(argument);
            } catch (const RuntimeError& error) {
                add(error.number() == err::kOverflow ? FindingKind::NumberOutOfRange
                                                     : FindingKind::NotARoomNumber,
                    number, statementText(),
                    context + quoted(statementText()) + QStringLiteral(": ") +
                        quoted(argument.toString()) +
                        QStringLiteral(" не читается как число 16 бит; игрок покажет сообщение ") +
                        quoted(statementErrorMessage(error.description())) +
                        QStringLiteral(" и остановит сценарий"));
                stops = true;
                stopReason = quoted(statementText());
                break;
            }
            // A negative x yields the single room that its fixed draw gives; x of 0 or more yields
            // rooms 1 and 2 as the possible targets.
            std::vector<int> targets;
            if (x < 0) {
                // A negative argument fixes the draw, whatever the seed.
                ClassicRandom random;
                targets.push_back(1 + randomRoomStep(random.Draw(x)));
            } else {
                targets = {1, 2};
            }
            // Only 0, 1 and 2 pass silently; e.g. 5 gets the note and still targets rooms 1 and 2,
            // and -3 gets it with its single fixed room.
            if (x < 0 || x > 2) {
                add(FindingKind::RndmNotARoomCount, number, statementText(),
                    context + quoted(statementText()) +
                        (x < 0 ? QStringLiteral(" всегда ведёт в комнату %1: отрицательное "
                                                "число задаёт выбор заранее")
                                     .arg(targets.front())
                               : QStringLiteral(" ведёт в комнату 1 или 2: число не задаёт "
                                                "ни число комнат, ни номер")));
            }
            // Each target gets its own copy of all current states, so n states and two targets
            // give 2n states, tagged RandomRoom whatever moveWay is.
            std::vector<Outcome> next;
            for (const int target : targets) {
                std::vector<Outcome> moved = states;
                // E.g. target 2 in a one-room quest lands after the last; these states are never
                // marked ended, because this move does not end the game.
                if (target > m_roomCount) {
                    add(FindingKind::RoomAboveTheLast, number, statementText(),
                        context + quoted(statementText()) +
                            QStringLiteral(" может вести в комнату %1, а в квесте %2; игрок "
                                           "останется на месте, и «Идти» перестанет "
                                           "действовать до новой игры")
                                .arg(target)
                                .arg(roomCountText(m_roomCount)));
                    moveAll(moved, CursorPlace::AfterLast, 0, Way::RandomRoom, false);
                } else {
                    moveAll(moved, CursorPlace::Room, target, Way::RandomRoom, false);
                }
                next.insert(next.end(), moved.begin(), moved.end());
            }
            states = std::move(next);
            break;
        }
        case Command::RandomBranch: {
            Alternatives alternatives;
            try {
                // SplitAlternatives throws on a third alternative, which ends the player, so no
                // state survives.
                alternatives = SplitAlternatives(argument.toString());
            } catch (const RuntimeError& error) {
                add(FindingKind::ThirdAlternative, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(": у «rand» больше двух вариантов; ") + fatalEnd(error));
                return {};
            }
            // A missing comma is only a warning: both alternatives are still followed below.
            if (!argument.contains(u',')) {
                add(FindingKind::RandWithoutAComma, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(": у «rand» нет запятой и второго варианта; в половине "
                                       "случаев не выполнится ничего, и комната будет показана "
                                       "заново"));
            }
            // Both alternatives start from the same incoming states, one depth deeper so that each
            // gets its own buffer, and pass their own Way to any GoTo or End inside.
            std::vector<Outcome> first = run(alternatives[0], states, Way::FirstAlternative, number,
                                             context + QStringLiteral("в первом варианте ") +
                                                 quoted(statementText()) + QStringLiteral(": "),
                                             depth + 1);
            std::vector<Outcome> second =
                run(alternatives[1], states, Way::SecondAlternative, number,
                    context + QStringLiteral("во втором варианте ") + quoted(statementText()) +
                        QStringLiteral(": "),
                    depth + 1);
            // After the second alternative the room under the cursor is shown again, which
            // fails before the first room and is caught by nobody.
            const auto beforeFirst = std::remove_if(second.begin(), second.end(), [](auto& s) {
                return s.place == CursorPlace::BeforeFirst;
            });
            // Only the second alternative's states before the first room are dropped, since the
            // room shown again fails there; the first alternative's states are kept.
            if (beforeFirst != second.end()) {
                add(FindingKind::ShownBeforeTheFirst, number, statementText(),
                    context + QStringLiteral("после второго варианта ") + quoted(statementText()) +
                        QStringLiteral(" комната показывается заново, а курсор стоит до первой "
                                       "комнаты; ") +
                        fatalEnd(err::noCurrentRecord()));
                second.erase(beforeFirst, second.end());
            }
            // The first alternative's outcomes come before the second's, and unique keeps the
            // first of equal ones, so the order follows the alternatives.
            states = std::move(first);
            states.insert(states.end(), second.begin(), second.end());
            unique(states);
            break;
        }
        case Command::Unrecognised:
            add(FindingKind::UnknownCommand, number, statementText(),
                context + quoted(command.toString()) +
                    QStringLiteral(" — неизвестная команда; игрок покажет сообщение ") +
                    quoted(unrecognisedCommandMessage(command.toString())) +
                    QStringLiteral(" и остановит сценарий"));
            stops = true;
            stopReason = quoted(command.toString());
            break;
        }
        // Every stopping case arrives here; the states returned include any move the stopping
        // statement itself made, as for a room below the first.
        if (stops) {
            if (walk->anyCommandAfter()) {
                add(FindingKind::AfterAStop, number, statementText(),
                    context + QStringLiteral("на ") + stopReason +
                        QStringLiteral(" сценарий останавливается; операторы после него "
                                       "никогда не выполнятся"));
            }
            return states;
        }
    }
    // Without an empty statement or a stop, the states are what the last statement left.
    return states;
}

} // namespace

ScriptReport ScriptChecker::analyse(const QString& script, int roomCount)
{
    // Analysis starts from one Outcome with place Stays, so a script that moves nowhere reports a
    // single Stays outcome.
    ScriptReport report;
    ScriptRun run(roomCount, report.findings, m_buffers);
    report.outcomes = run.run(script, {Outcome{}}, Way::Direct, 0, {});
    report.runsNothing = run.runsNothing;
    // RandomRoom branches are not deduplicated inside run, so duplicates are removed once more
    // here.
    unique(report.outcomes);
    return report;
}

ScriptReport analyseScript(const QString& script, int roomCount)
{
    // A checker that lives for one call, so its buffers start empty each time; holding a
    // ScriptChecker keeps them across scripts.
    ScriptChecker checker;
    return checker.analyse(script, roomCount);
}

} // namespace virn::authoring
