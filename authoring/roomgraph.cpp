/*
 * Checks a quest's rooms for the ways the player would fail or behave unexpectedly and builds the
 * graph of exits between rooms. Each statement of a script is simulated over a set of possible
 * cursor states rather than executed, so one pass yields every place the script can leave the
 * player, including both alternatives of a "rand". GraphBuilder takes rooms one at a time through
 * add, which checks fields, decides which actions can run, analyses their scripts and appends
 * their exits; finish then searches forward from room 1 and backward from the endings and adds
 * findings about each room. The builder reuses its lowering cache and statement buffers across
 * rooms, and buildGraph feeds it the quest's rooms in order.
 */
#include "roomgraph.h"

#include "command.h"
#include "numbertext.h"
#include "questtable.h"
#include "randomsource.h"
#include "roomcount.h"
#include "runtimeerror.h"
#include "textf.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace virn::authoring {

namespace {

// Wraps a text in the guillemets the messages use as quotation marks.
QString quoted(const QString& text)
{
    return QStringLiteral("«") + text + QStringLiteral("»");
}

// The tail of a message for a run-time error that nothing catches, giving the error's number and
// description.
QString fatalEnd(const RuntimeError& error)
{
    return QStringLiteral("игрок завершится с ошибкой выполнения %1 («%2»)")
        .arg(error.number())
        .arg(error.description());
}

// The parts of the statements of a walk over many scripts, one pair per depth of "rand": they
// keep their memory from one statement to the next.
using StatementBuffers = std::deque<StatementParts>;

// The statements of one script run over a set of cursor states, as RunScript takes them: the
// stops of a script (empty statement, unrecognised command, failed statement) do not depend on
// where the cursor stands, so one pass serves every state.
class ScriptRun
{
public:
    // Both the findings and the buffers are borrowed and must outlive the run; findings are
    // appended with no room or field, which checkScript fills in afterwards.
    ScriptRun(int roomCount, std::vector<Finding>& findings, StatementBuffers& buffers)
        : m_roomCount(roomCount), m_findings(findings), m_buffers(buffers)
    {}

    // Returns the states after the script; none when the player ends with a run-time error.
    // `depth` counts the "rand" statements around the script.
    std::vector<Outcome> run(const QString& script, std::vector<Outcome> states, Way moveWay,
                             int outerStatement, const QString& context, size_t depth = 0);

    // Set only when the outermost script's first statement is empty, that is when the player runs
    // no statement at all; nested alternatives never set it.
    bool runsNothing = false;

private:
    void add(const QString& code, Severity severity, int statement, const QString& text,
             const QString& message)
    {
        m_findings.push_back({code, severity, 0, {}, statement, text, message});
    }
    static bool anyStatementAfter(const QString& script, qsizetype start, int from, int count);
    // ended is kept once set, so a goto after an end leaves the state ended.
    static void moveAll(std::vector<Outcome>& states, Place place, int room, Way way, bool ends);

    // The upper bound for a goto target that lands in a room.
    int m_roomCount;
    std::vector<Finding>& m_findings;
    StatementBuffers& m_buffers;
};

// Whether statement `from` or a later one, up to `count`, has a command; `start` is where the
// statement before `from` starts. The statements are walked as RunScript walks them.
bool ScriptRun::anyStatementAfter(const QString& script, qsizetype start, int from, int count)
{
    // start is advanced before each check because on entry it points at the statement before from.
    for (int i = from; i < count; ++i) {
        start = nextStatementStart(script, start);
        // From the end of the script on, every statement is empty.
        if (start >= script.size())
            return false;
        // Part 0 is the command: a statement without one is empty and stops the script there.
        if (!statementAt(script, start)[0].isEmpty())
            return true;
    }
    return false;
}

void ScriptRun::moveAll(std::vector<Outcome>& states, Place place, int room, Way way, bool ends)
{
    for (Outcome& state : states) {
        state.place = place;
        state.room = room;
        state.way = way;
        state.ended = state.ended || ends;
    }
}

// Keeps the first of equal states, in their order.
void unique(std::vector<Outcome>& states)
{
    // kept marks the end of the kept prefix and each state is compared only against that prefix,
    // so states A B A C become A B C.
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
    // The command and argument views below point into these parts and are still used after nested
    // runs for "rand", so nested runs must use the next depth's parts, never this one.
    StatementParts& parts = m_buffers[depth];
    // A nested run reports every finding at the "rand" statement that holds it, since an
    // alternative's statements have no number of their own in the room's script.
    const bool nested = outerStatement > 0;
    qint16 separators = 0;
    try {
        // CountSeparators may itself throw; either that or the limit below ends the analysis with
        // no outcomes, since the player fails before any statement runs.
        separators = CountSeparators(script);
        // The number of statements is a 16-bit value too, as RunScript counts it.
        if (separators == std::numeric_limits<qint16>::max())
            throw err::overflow();
    } catch (const RuntimeError& error) {
        add(QStringLiteral("V009"), Severity::Error, nested ? outerStatement : 0, {},
            context + QStringLiteral("в сценарии 32767 или больше точек с запятой; ") +
                fatalEnd(error) + QStringLiteral(", не выполнив ни одного оператора"));
        // No outcomes: the game ends in error, so this script contributes no exit.
        return {};
    }
    // n semicolons give n + 1 statements; "goto 2;" gives 2, the second empty, which stops the
    // script without a warning because nothing follows it.
    const int count = separators + 1;
    // Statement i starts where the walk over the semicolons has got to, as in RunScript.
    qsizetype start = 0;
    for (int i = 0; i < count; ++i) {
        // Statements are numbered from 1; inside an alternative every finding takes the outer
        // statement's number.
        const int number = nested ? outerStatement : i + 1;
        if (i > 0)
            start = nextStatementStart(script, start);
        // Reuses the parts of this depth, overwriting the previous statement's.
        statementAt(script, start, parts);
        if (parts[0].isEmpty()) {
            if (i == 0 && !nested)
                runsNothing = true;
            // An empty statement at the very end, as after a trailing semicolon, draws no warning;
            // only one followed by a statement with a command does.
            if (anyStatementAfter(script, start, i + 1, count)) {
                add(QStringLiteral("V011"), Severity::Warning, number, {},
                    context + QStringLiteral("оператор %1 пуст, и на нём сценарий заканчивается; "
                                             "операторы после него никогда не выполнятся")
                                  .arg(i + 1));
            }
            // The states reached so far are the script's outcomes.
            return states;
        }
        const QStringView command = trimSpaces(QStringView(parts[0]));
        const QStringView argument = trimSpaces(QStringView(parts[1]));
        // The statement as findings quote it, made only for a finding.
        const auto statementText = [&command, &argument] {
            QString text = command.toString();
            if (!argument.isEmpty())
                text += u' ' + argument.toString();
            return text;
        };
        // Set by the cases where the player stops the script; the states keep any moves made
        // before, and for goto below room 1 the move made by that very statement.
        bool stops = false;
        QString stopReason;
        const Command kind = commandOf(command);
        switch (kind) {
        case Command::GoTo:
        case Command::End: {
            const bool ends = kind == Command::End;
            qint16 n = 0;
            try {
                // Throws for text that is not a number, and err::kOverflow for one outside the
                // 16-bit range; either case becomes a finding and stops the script with the states
                // left where they were.
                n = textToInteger(argument);
            } catch (const RuntimeError& error) {
                const bool range = error.number() == err::kOverflow;
                add(range ? QStringLiteral("V005") : QStringLiteral("V004"), Severity::Error,
                    number, statementText(),
                    context + quoted(statementText()) + QStringLiteral(": ") +
                        (range ? QStringLiteral("номер комнаты вне диапазона от -32768 до 32767")
                               : quoted(argument.toString()) +
                                     QStringLiteral(" — не номер комнаты")) +
                        QStringLiteral("; игрок покажет сообщение ") +
                        quoted(statementErrorMessage(error.description())) +
                        QStringLiteral(" и остановит сценарий"));
                stops = true;
                stopReason = quoted(statementText());
                // Leaves the switch only; the stop itself is handled after it.
                break;
            }
            // GoToRoom is MoveFirst and Move(n - 1): below room 1 the cursor stops before the
            // first room, above the last after it, neither an error of the move itself.
            if (n <= 0) {
                // For example "goto 0" leaves every state before the first room with room 0, and
                // the stop makes any later statement dead.
                add(QStringLiteral("V006"), Severity::Error, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(" ведёт в комнату %1, а комнаты "
                                       "нумеруются с 1; игрок покажет "
                                       "сообщение ")
                            .arg(n) +
                        quoted(statementErrorMessage(err::noCurrentRecord().description())) +
                        QStringLiteral(", остановит сценарий, и «Идти» перестанет действовать "
                                       "до новой игры"));
                // BeforeFirst states carry no room, so GraphBuilder::add records no exit for them,
                // and after a second alternative they are dropped.
                moveAll(states, Place::BeforeFirst, 0, moveWay, false);
                stops = true;
                stopReason = quoted(statementText());
            } else if (n > m_roomCount) {
                add(QStringLiteral("V003"), Severity::Error, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(" ведёт в комнату %1, а в квесте %2; игрок останется на "
                                       "месте, и ")
                            .arg(n)
                            .arg(roomCountText(m_roomCount)) +
                        (ends ? QStringLiteral("игра закончится в прежней комнате")
                              : QStringLiteral("«Идти» перестанет действовать до новой игры")));
                moveAll(states, Place::AfterLast, 0, moveWay, ends);
            } else {
                // For example "goto 3" in a quest of five rooms moves every state to room 3, by
                // moveWay: direct at the top level, the alternative's way inside "rand".
                moveAll(states, Place::Room, n, moveWay, ends);
            }
            break;
        }
        // A message moves no cursor and never stops the analysis.
        case Command::Message:
            break;
        case Command::RandomRoom: {
            qint16 x = 0;
            try {
                x = textToInteger(argument);
            } catch (const RuntimeError& error) {
                add(error.number() == err::kOverflow ? QStringLiteral("V005")
                                                     : QStringLiteral("V004"),
                    Severity::Error, number, statementText(),
                    context + quoted(statementText()) + QStringLiteral(": ") +
                        quoted(argument.toString()) +
                        QStringLiteral(" не читается как число 16 бит; игрок покажет сообщение ") +
                        quoted(statementErrorMessage(error.description())) +
                        QStringLiteral(" и остановит сценарий"));
                stops = true;
                stopReason = quoted(statementText());
                break;
            }
            std::vector<int> targets;
            if (x < 0) {
                // A negative argument fixes the draw, whatever the seed.
                ClassicRandom random;
                // The target is 1 plus the step that randomRoomStep derives from this single fixed
                // draw.
                targets.push_back(1 + randomRoomStep(random.Draw(x)));
            } else {
                // Any non-negative argument is taken to lead to room 1 or 2; only above 2 is that
                // worth a note.
                targets = {1, 2};
            }
            if (x < 0 || x > 2) {
                add(QStringLiteral("V019"), Severity::Note, number, statementText(),
                    context + quoted(statementText()) +
                        (x < 0 ? QStringLiteral(" всегда ведёт в комнату %1: отрицательное "
                                                "число задаёт выбор заранее")
                                     .arg(targets.front())
                               : QStringLiteral(" ведёт в комнату 1 или 2: число не задаёт "
                                                "ни число комнат, ни номер")));
            }
            // Each target gets its own copy of all the states, so k states and two targets give 2k
            // outcomes; equal ones are merged later by unique.
            std::vector<Outcome> next;
            for (const int target : targets) {
                std::vector<Outcome> moved = states;
                // For example in a quest of one room, target 2 is out of range.
                if (target > m_roomCount) {
                    add(QStringLiteral("V003"), Severity::Error, number, statementText(),
                        context + quoted(statementText()) +
                            QStringLiteral(" может вести в комнату %1, а в квесте %2; игрок "
                                           "останется на месте, и «Идти» перестанет "
                                           "действовать до новой игры")
                                .arg(target)
                                .arg(roomCountText(m_roomCount)));
                    // Moves made by this command are marked with the random room way, whatever
                    // moveWay is.
                    moveAll(moved, Place::AfterLast, 0, Way::RandomRoom, false);
                } else {
                    moveAll(moved, Place::Room, target, Way::RandomRoom, false);
                }
                next.insert(next.end(), moved.begin(), moved.end());
            }
            states = std::move(next);
            break;
        }
        case Command::RandomBranch: {
            Alternatives alternatives;
            try {
                // Throws when there are more than two alternatives; the player then ends with that
                // error, hence no outcomes.
                alternatives = SplitAlternatives(argument.toString());
            } catch (const RuntimeError& error) {
                add(QStringLiteral("V008"), Severity::Error, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(": у «rand» больше двух вариантов; ") + fatalEnd(error));
                return {};
            }
            if (!argument.contains(u',')) {
                add(QStringLiteral("V017"), Severity::Warning, number, statementText(),
                    context + quoted(statementText()) +
                        QStringLiteral(": у «rand» нет запятой и второго варианта; в половине "
                                       "случаев не выполнится ничего, и комната будет показана "
                                       "заново"));
            }
            // Both alternatives start from the same incoming states and are run one depth deeper,
            // with their findings placed at this statement.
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
                return s.place == Place::BeforeFirst;
            });
            // For example "rand goto 2, goto 0": the second branch's state before the first room
            // is removed and reported, the first branch's room 2 stays.
            if (beforeFirst != second.end()) {
                add(QStringLiteral("V018"), Severity::Error, number, statementText(),
                    context + QStringLiteral("после второго варианта ") + quoted(statementText()) +
                        QStringLiteral(" комната показывается заново, а курсор стоит до первой "
                                       "комнаты; ") +
                        fatalEnd(err::noCurrentRecord()));
                second.erase(beforeFirst, second.end());
            }
            // The outcomes of both branches, the first branch's first, with equal states merged.
            states = std::move(first);
            states.insert(states.end(), second.begin(), second.end());
            unique(states);
            break;
        }
        case Command::Unrecognised:
            // The player stops the script at an unknown command; the states stay as they were.
            add(QStringLiteral("V007"), Severity::Error, number, statementText(),
                context + quoted(command.toString()) +
                    QStringLiteral(" — неизвестная команда; игрок покажет сообщение ") +
                    quoted(unrecognisedCommandMessage(command.toString())) +
                    QStringLiteral(" и остановит сценарий"));
            stops = true;
            stopReason = quoted(command.toString());
            break;
        }
        if (stops) {
            if (anyStatementAfter(script, start, i + 1, count)) {
                add(QStringLiteral("V012"), Severity::Warning, number, statementText(),
                    context + QStringLiteral("на ") + stopReason +
                        QStringLiteral(" сценарий останавливается; операторы после него "
                                       "никогда не выполнятся"));
            }
            // A stop ends the script with the states as they stood when it stopped.
            return states;
        }
    }
    // Every statement ran without a stop.
    return states;
}

// Source 0 names the secret action and 1 to 4 name a choice; a null field is quoted as an empty
// text.
QString choiceName(const Room& room, int source)
{
    if (source == 0)
        return QStringLiteral("секретное действие ") + quoted(room.thing.value_or(QString()));
    return QStringLiteral("выбор %1 ").arg(source) +
           quoted(room.captions[static_cast<size_t>(source - 1)].value_or(QString()));
}

// A finding at a room and one of its fields, tied to no statement.
Finding roomFinding(const Room& room, const QString& code, Severity severity, const QString& field,
                    const QString& text, const QString& message)
{
    return {code, severity, room.number, field, 0, text, message};
}

// A caption that is not the marker "non" but equals it trimmed and without regard to case.
bool nearMissOfNoChoice(const QString& caption)
{
    // Only "N" and "n" fold to "n": any other first character, blanks aside, rules it out at
    // once, which most captions are.
    const QChar first = caption.isEmpty() ? QChar() : caption.front();
    if (first != u'n' && first != u'N' && !first.isSpace())
        return false;
    // Assuming the marker is "non": "Non" and " non " are near misses, "non" itself is not and
    // neither is "none"; an empty caption is ruled out by the first check, since QChar() is
    // neither an n nor a blank.
    return caption != questtable::kNoChoice &&
           QStringView(caption).trimmed().compare(questtable::kNoChoice, Qt::CaseInsensitive) == 0;
}

// Every null hist, q1 to q4 or thing gives an error, since the player reads them as text; non-null
// captions are also checked for near misses of the marker. Scripts are checked separately.
void checkFields(const Room& room, std::vector<Finding>& findings)
{
    // Built once, on the first call, and shared by every room.
    static const QString nullRead =
        QStringLiteral(" пусто (NULL), а игрок читает его как текст; когда комната будет "
                       "показана, ") +
        fatalEnd(err::invalidUseOfNull());
    if (!room.hist)
        findings.push_back(roomFinding(room, QStringLiteral("V001"), Severity::Error,
                                       QStringLiteral("hist"), {},
                                       QStringLiteral("поле hist") + nullRead));
    for (int n = 1; n <= 4; ++n) {
        const NullableText& caption = room.captions[static_cast<size_t>(n - 1)];
        static const std::array<QString, 4> fields = {QStringLiteral("q1"), QStringLiteral("q2"),
                                                      QStringLiteral("q3"), QStringLiteral("q4")};
        const QString& field = fields[size_t(n - 1)];
        if (!caption) {
            findings.push_back(roomFinding(room, QStringLiteral("V001"), Severity::Error, field, {},
                                           QStringLiteral("поле ") + field + nullRead));
            // A null caption has no text to compare with the marker.
            continue;
        }
        if (nearMissOfNoChoice(*caption)) {
            findings.push_back(roomFinding(
                room, QStringLiteral("V015"), Severity::Warning, field, *caption,
                quoted(*caption) +
                    QStringLiteral(" — не метка «non»: игрок сравнивает её точно, с регистром и "
                                   "пробелами, и покажет выбор с этой надписью")));
        }
    }
    if (!room.thing)
        findings.push_back(roomFinding(room, QStringLiteral("V001"), Severity::Error,
                                       QStringLiteral("thing"), {},
                                       QStringLiteral("поле thing") + nullRead));
}

// Runs the script from one default state by the direct way, at the top level, then merges equal
// outcomes.
ScriptReport analyse(const QString& script, int roomCount, StatementBuffers& buffers)
{
    ScriptReport report;
    ScriptRun run(roomCount, report.findings, buffers);
    report.outcomes = run.run(script, {Outcome{}}, Way::Direct, 0, {});
    report.runsNothing = run.runsNothing;
    unique(report.outcomes);
    return report;
}

// Checks the script of one action that can run and adds its findings at the room.
ScriptReport checkScript(const Room& room, int source, bool offered, int roomCount,
                         StatementBuffers& buffers, std::vector<Finding>& findings)
{
    const QString field = scriptField(source);
    // Source 0 takes dthing, the secret action's script; sources 1 to 4 take d1 to d4.
    const NullableText& script =
        source == 0 ? room.dthing : room.scripts[static_cast<size_t>(source - 1)];
    // A null script is an error for a shown choice and only a note for a hidden one, which runs
    // only when the player types the marker.
    if (!script) {
        findings.push_back(roomFinding(
            room, QStringLiteral("V002"), offered ? Severity::Error : Severity::Note, field, {},
            QStringLiteral("сценарий ") + field + QStringLiteral(" пуст (NULL); ") +
                (offered ? QStringLiteral("его запускает ") + choiceName(room, source) +
                               QStringLiteral(", и после «Идти» ")
                         : QStringLiteral("скрытый выбор %1 выполняется, когда игрок вводит "
                                          "«non», и тогда после «Идти» ")
                               .arg(source)) +
                fatalEnd(err::invalidUseOfNull())));
        // No outcomes, hence no exits from this action.
        return {};
    }
    // A hidden choice's script is only checked for null here; it gives no findings of its own and
    // no outcomes, so it adds no exit.
    if (!offered)
        return {};
    ScriptReport report = analyse(*script, roomCount, buffers);
    for (Finding& finding : report.findings) {
        finding.room = room.number;
        finding.field = field;
        findings.push_back(std::move(finding));
    }
    // The findings were moved out above; the returned report carries only the outcomes and
    // runsNothing.
    report.findings.clear();
    // Only for choices: the secret action is not shown, so an empty script there draws no warning.
    if (report.runsNothing && source > 0) {
        findings.push_back(
            roomFinding(room, QStringLiteral("V016"), Severity::Warning, field, *script,
                        choiceName(room, source) +
                            QStringLiteral(" показан, но его сценарий не выполняет ни одного "
                                           "оператора: «Идти» ничего не сделает")));
    }
    return report;
}

// The lower-cased captions q1 to q4 (index 0 to 3) and secret action (index 4) of a room, as
// Go lowers them to compare them with the action text; a null field stays null.
using LoweredActions = std::array<QString, 5>;

// Slots 0 to 3 are q1 to q4 and slot 4 is thing, unlike runnableActions, where index 0 is the
// secret action.
const NullableText& actionText(const Room& room, size_t slot)
{
    return slot < 4 ? room.captions[slot] : room.thing;
}

// Lowers the actions of room after room. A text that is the very string of the previous
// room's same field (the shared copies of repeated captions) keeps its lower-cased form.
class ActionLowering
{
public:
    // Returns a reference to its own array, which the next call overwrites.
    const LoweredActions& of(const Room& room)
    {
        for (size_t slot = 0; slot < 5; ++slot) {
            const NullableText& text = actionText(room, slot);
            if (!text) {
                // A null text resets the slot, so a later room's text is never compared with a
                // stale source.
                m_source[slot] = QString();
                m_lowered[slot] = QString();
                continue;
            }
            // The same characters: a shared copy, or a text that refers to the same place.
            if (!m_source[slot].isNull() && m_source[slot].constData() == text->constData() &&
                m_source[slot].size() == text->size())
                continue;
            // Keeps a copy of the text so the next room's field can be compared with these very
            // characters.
            m_source[slot] = *text;
            m_lowered[slot] = text->toLower();
        }
        return m_lowered;
    }

private:
    std::array<QString, 5> m_source;
    LoweredActions m_lowered;
};

// The first choice before choice `before` whose caption equals the action `slot` (index as in
// LoweredActions) in the player's comparison of lower-cased whole texts; 0 when there is none.
int earlierChoiceLike(const Room& room, const LoweredActions& lowered, int before, size_t slot)
{
    // For example captions "Go" and "go" lower to the same text, so earlierChoiceLike(room,
    // lowered, 2, 1) returns 1 and choice 2 never runs; asking for slot 4 with before 5 checks all
    // four captions.
    for (int m = 1; m < before && m <= 4; ++m) {
        if (room.captions[size_t(m - 1)] && lowered[size_t(m - 1)] == lowered[slot])
            return m;
    }
    return 0;
}

std::array<bool, 5> runnableActions(const Room& room, const LoweredActions& lowered)
{
    // Go compares the lower-cased action text with each caption in turn, then with the secret
    // action: only the first of equal texts ever runs. A null caption never gets that far.
    std::array<bool, 5> runs{};
    // Index n holds choice n; a null caption never runs, and non-null ones run only when no
    // earlier caption is like them.
    for (int n = 1; n <= 4; ++n)
        runs[size_t(n)] =
            room.captions[size_t(n - 1)] && earlierChoiceLike(room, lowered, n, size_t(n - 1)) == 0;
    // The secret action loses to any caption like it, since the captions are compared first.
    runs[0] = room.thing && earlierChoiceLike(room, lowered, 5, 4) == 0;
    return runs;
}

} // namespace

// Fresh buffers on each call, nothing shared with a builder.
ScriptReport analyseScript(const QString& script, int roomCount)
{
    StatementBuffers buffers;
    return analyse(script, roomCount, buffers);
}

// A fresh lowering on each call, so nothing is cached between rooms here.
std::array<bool, 5> runnableActions(const Room& room)
{
    ActionLowering lowering;
    return runnableActions(room, lowering.of(room));
}

struct GraphBuilder::State
{
    int count = 0;
    RoomGraph graph;
    std::vector<bool> endsHere; // some action of the room ends the game
    // Kept across rooms, so a caption repeated from the previous room is not lowered again.
    ActionLowering lowering;
    // Kept across rooms so the statement parts keep their memory from script to script.
    StatementBuffers buffers;
};

GraphBuilder::GraphBuilder(int roomCount) : m_state(std::make_unique<State>())
{
    // A negative count is taken as 0 for the sizes of the arrays.
    const auto size = static_cast<size_t>(std::max(roomCount, 0));
    m_state->count = roomCount;
    RoomGraph& graph = m_state->graph;
    // One entry more than rooms; add writes the entry at each room's number.
    graph.exitStart.assign(size + 1, 0);
    // Two ways on from a room, as most rooms have; more make the array grow.
    graph.allExits.reserve(2 * size);
    graph.reachable.assign(size, false);
    graph.ending.assign(size, false);
    graph.reachesEnding.assign(size, false);
    m_state->endsHere.assign(size, false);
}

GraphBuilder::GraphBuilder(GraphBuilder&&) noexcept = default;
GraphBuilder& GraphBuilder::operator=(GraphBuilder&&) noexcept = default;
GraphBuilder::~GraphBuilder() = default;

// Rooms come in room order, each once, as buildGraph feeds them; the per-room arrays are indexed
// by number - 1.
void GraphBuilder::add(const Room& room)
{
    State& state = *m_state;
    RoomGraph& graph = state.graph;
    checkFields(room, graph.findings);
    const LoweredActions& lowered = state.lowering.of(room);
    // Index 0 is the secret action and 1 to 4 the choices.
    const std::array<bool, 5> runs = runnableActions(room, lowered);
    for (int source = 1; source <= 4; ++source) {
        const QString& caption = room.captions[static_cast<size_t>(source - 1)].value_or(QString());
        if (!runs[static_cast<size_t>(source)]) {
            // Only a shown, non-null caption draws the warning; a hidden one that loses never runs
            // in any case.
            if (room.captions[static_cast<size_t>(source - 1)] && room.offers(source)) {
                const int earlier = earlierChoiceLike(room, lowered, source, size_t(source - 1));
                graph.findings.push_back(roomFinding(
                    room, QStringLiteral("V013"), Severity::Warning,
                    QStringLiteral("q%1").arg(source), caption,
                    quoted(caption) +
                        QStringLiteral(" совпадает с надписью выбора %1 без учёта регистра; "
                                       "«Идти» выполнит сценарий d%1, а d%2 не выполнится "
                                       "никогда")
                            .arg(earlier)
                            .arg(source)));
            }
            continue;
        }
        const bool offered = room.offers(source);
        // Of the hidden choices only the first "non" runs, when the player types it.
        if (!offered && caption != questtable::kNoChoice)
            continue;
        const ScriptReport report =
            checkScript(room, source, offered, state.count, state.buffers, graph.findings);
        for (const Outcome& outcome : report.outcomes) {
            // Only outcomes standing in a room become exits; before the first room or after the
            // last, the player is not in any room.
            if (outcome.place != Place::Room)
                continue;
            // Each exit keeps its source, caption, way and whether the game ends on it.
            graph.allExits.push_back(
                {room.number, outcome.room, source, caption, outcome.way, outcome.ended});
        }
    }
    if (room.thing) {
        if (!runs[0]) {
            // No warning when the secret action's text is the marker itself.
            if (*room.thing != questtable::kNoChoice) {
                graph.findings.push_back(roomFinding(
                    room, QStringLiteral("V014"), Severity::Warning, QStringLiteral("thing"),
                    *room.thing,
                    QStringLiteral("секретное действие ") + quoted(*room.thing) +
                        QStringLiteral(" совпадает с надписью выбора без учёта регистра; "
                                       "выбор выигрывает, и dthing не выполнится никогда")));
            }
        } else {
            // The secret action is always analysed as offered, since the player can type it
            // whenever it runs.
            const ScriptReport report =
                checkScript(room, 0, true, state.count, state.buffers, graph.findings);
            for (const Outcome& outcome : report.outcomes) {
                if (outcome.place != Place::Room)
                    continue;
                graph.allExits.push_back(
                    {room.number, outcome.room, 0, *room.thing, outcome.way, outcome.ended});
            }
        }
    }
    // Records where this room's exits end in allExits, after all of them are pushed.
    graph.exitStart[size_t(room.number)] = graph.allExits.size();
    for (const Exit& exit : graph.exitsOf(room.number)) {
        if (exit.ends) {
            // exit.to lies within 1 to count, since only room outcomes within the quest become
            // exits: the target becomes an ending and the room an ending is reached from.
            graph.ending[size_t(exit.to - 1)] = true;
            state.endsHere[size_t(room.number - 1)] = true;
        }
    }
}

RoomGraph GraphBuilder::finish(const Quest& quest)
{
    // The builder's graph is moved out, so finish is called once, after every add.
    RoomGraph graph = std::move(m_state->graph);
    const std::vector<bool> endsHere = std::move(m_state->endsHere);
    // Must agree with the count given to the constructor, since the arrays were sized by it.
    const int count = quest.roomCount();
    const auto size = static_cast<size_t>(count);
    // With no rooms nothing else is checked: no search runs and no room finding is made.
    if (count == 0) {
        graph.findings.push_back(
            {QStringLiteral("V010"),
             Severity::Error,
             0,
             {},
             0,
             {},
             QStringLiteral("в таблице virn нет ни одной комнаты; игрок покажет пустое окно, "
                            "«Идти» ничего не сделает, а после «Новая игра» ") +
                 fatalEnd(err::noCurrentRecord())});
        return graph;
    }

    // Room 1 and every room that an exit from a reached room leads to.
    std::deque<int> queue{1};
    // Breadth-first from room 1: each room is queued once, when first marked; exits that end the
    // game count here too.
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
    // Counted at index to, so after the running sum intoStart[r] is the number of non-ending exits
    // into rooms 1 to r; an ending exit does not carry the player on, and its source is seeded
    // below anyway.
    for (const Exit& exit : graph.allExits) {
        if (!exit.ends)
            ++intoStart[size_t(exit.to)];
    }
    // For example exits into rooms 1, 1 and 3 of three rooms give [0, 2, 0, 1], then [0, 2, 2, 3]:
    // room 3's sources are intoFrom[2] up to intoFrom[3].
    for (size_t r = 1; r <= size; ++r)
        intoStart[r] += intoStart[r - 1];
    std::vector<int> intoFrom(intoStart[size]);
    {
        // Write positions, one per room, starting at each room's first slot.
        std::vector<size_t> next(intoStart.begin(), intoStart.end() - 1);
        for (const Exit& exit : graph.allExits) {
            if (!exit.ends)
                intoFrom[next[size_t(exit.to - 1)]++] = exit.from;
        }
    }
    // Seeds the backward search with every ending and every room whose own action ends the game.
    for (int room = 1; room <= count; ++room) {
        if (graph.ending[size_t(room - 1)] || endsHere[size_t(room - 1)]) {
            graph.reachesEnding[size_t(room - 1)] = true;
            queue.push_back(room);
        }
    }
    while (!queue.empty()) {
        const int room = queue.front();
        queue.pop_front();
        // The rooms with a non-ending exit into this one also reach an ending.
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
        // Only ending exits are listed; the back check drops a room's repeated exits to the same
        // ending.
        if (exit.ends && (from.empty() || from.back() != exit.from))
            from.push_back(exit.from);
    }
    const bool anyEnding =
        std::find(graph.ending.begin(), graph.ending.end(), true) != graph.ending.end();
    // Room by room from the graph alone: a room's own fields are read only for a finding.
    for (int number = 1; number <= count; ++number) {
        const auto i = size_t(number - 1);
        const Room& room = quest.rooms[i];
        // An unreachable room gets no V021: the two findings exclude each other.
        if (!graph.reachable[i]) {
            graph.findings.push_back(roomFinding(
                room, QStringLiteral("V020"), Severity::Warning, {}, room.title(),
                QStringLiteral("в комнату нельзя попасть из комнаты 1 ни выбором, ни секретным "
                               "действием")));
        } else if (anyEnding && !graph.reachesEnding[i]) {
            graph.findings.push_back(
                roomFinding(room, QStringLiteral("V021"), Severity::Warning, {}, room.title(),
                            QStringLiteral("из этой комнаты не дойти ни до одной концовки")));
        }
        const std::span<const Exit> exits = graph.exitsOf(number);
        // Exits back into the room itself do not count as a way on.
        const bool wayOn = std::any_of(exits.begin(), exits.end(),
                                       [&](const Exit& exit) { return exit.to != number; });
        if (!wayOn && !graph.ending[i]) {
            graph.findings.push_back(roomFinding(
                room, QStringLiteral("V022"), Severity::Warning, {}, room.title(),
                QStringLiteral("из комнаты нет пути дальше: ни один показанный выбор и ни "
                               "секретное действие никуда не ведут, а концовкой она не "
                               "является")));
        }
        if (graph.ending[i]) {
            QStringList from;
            for (const int number : endedFrom[i])
                from << QString::number(number);
            graph.findings.push_back(
                roomFinding(room, QStringLiteral("V023"), Severity::Note, {}, room.title(),
                            QStringLiteral("концовка: здесь игру заканчивает «end» из комнаты ") +
                                from.join(QStringLiteral(", "))));
        }
    }
    if (!anyEnding) {
        graph.findings.push_back({QStringLiteral("V024"),
                                  Severity::Warning,
                                  0,
                                  {},
                                  0,
                                  {},
                                  QStringLiteral("в квесте нет ни одной концовки: ни один "
                                                 "оператор «end» не ведёт в комнату")});
    }
    // Findings for the whole quest, with room 0, come first; a stable sort keeps each room's
    // findings in the order they were added.
    std::stable_sort(graph.findings.begin(), graph.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.room < b.room; });
    return graph;
}

// Rooms are fed in the order the quest holds them, which finish takes as number order.
RoomGraph buildGraph(const Quest& quest)
{
    GraphBuilder builder(quest.roomCount());
    for (const Room& room : quest.rooms)
        builder.add(room);
    return builder.finish(quest);
}

} // namespace virn::authoring
