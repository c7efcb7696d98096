/*
 * Plays a quest automatically through the real game engine. play links the quest into a temporary
 * working folder, indexes its rooms, then runs one Player game after another; each game drives
 * Game through a PlaytestView and picks shown choices, or types the room's secret action, from a
 * seeded generator until an ending, a dead end, a fatal runtime error, the step limit, or a script
 * leads outside the rooms. Player keys what it finds by place, finish copies it all into the
 * Report, the format functions render it, and runPlaytest parses options and draws progress.
 */
#include "playtest.h"

#include "commandline.h"
#include "commands.h"
#include "game.h"
#include "numbertext.h"
#include "questtable.h"
#include "textf.h"
#include "textform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <random>
#include <set>
#include <unistd.h>

namespace virn::playtest {

namespace {

// A room whose thing is empty or equal to this text has no secret action (see hasSecret).
const QString kNon = QStringLiteral("non");
// The engine's handler and unknown-command messages. statementOf recognises a message by this
// prefix and suffix, and takes the text between them as the error's description.
const QString kHandlerPrefix = QStringLiteral("Произошла ошибка :");
const QString kHandlerSuffix = QStringLiteral(" проверьте значение передаваемое функции");
const QString kUnknownPrefix = QStringLiteral("Комманда ");
const QString kUnknownSuffix = QStringLiteral(" неверна! Проверьте базу данных");

// Keeps the window's state as the main window's controls do; message boxes are counted and
// closed at once.
class PlaytestView : public PlayerView
{
public:
    // Set by playGame so that selecting a choice goes straight into Game::PickChoice, as a click
    // in the window does.
    std::function<void(int)> onClick;
    QStringList messages;

    void SetStory(const QString& text) override { story = text; }
    void SetTitle(const QString& text) override { title = text; }
    QString GetTitle() const override { return title; }
    void SetChoiceCaption(int n, const QString& text) override { captions.at(index(n)) = text; }
    QString GetChoiceCaption(int n) const override { return captions.at(index(n)); }
    void SetChoiceVisible(int n, bool visible) override { shown.at(index(n)) = visible; }
    void SelectChoice(int n) override
    {
        selected = n;
        if (onClick)
            onClick(n);
    }
    void SetActionText(const QString& text) override { action = text; }
    QString GetActionText() const override { return action; }
    void SetActionVisible(bool visible) override { actionVisible = visible; }
    void SetGoEnabled(bool enabled) override { goEnabled = enabled; }
    // Messages are collected instead of shown; noteMessages counts them and then clears the list.
    void ShowMessage(const QString& text) override { messages << text; }

    // The window's initial state.
    QString story;
    QString title = QStringLiteral("Virn");
    std::array<QString, 4> captions = {QStringLiteral("Вопрос1"), QStringLiteral("Вопрос2"),
                                       QStringLiteral("Вопрос3"), QStringLiteral("Вопрос4")};
    std::array<bool, 4> shown = {true, true, true, true};
    int selected = 0;
    QString action;
    bool actionVisible = true;
    bool goEnabled = true;

    /// Everything of the window that decides what the next input does.
    QString signature(int room, const QString& thing) const
    {
        // QChar(1) separates the parts: the room, title, action text, thing, each caption with its
        // shown flag, then the action-visible and Go-enabled flags. Two states are equal only when
        // all of these match.
        QString s = QString::number(room) + QChar(1) + title + QChar(1) + action + QChar(1) + thing;
        for (size_t i = 0; i < 4; ++i)
            s += QChar(1) + captions[i] + (shown[i] ? QChar('+') : QChar('-'));
        return s + (actionVisible ? QChar('+') : QChar('-')) +
               (goEnabled ? QChar('+') : QChar('-'));
    }

private:
    // Masks n − 1 to 0..3 so any n stays in the arrays: n = 1 gives 0, n = 5 gives 0, n = 0 gives
    // 3.
    static size_t index(int n) { return static_cast<size_t>(n - 1) & 3u; }
};

// The scripts' "rand" and "rndm" draw from the classic generator; its reseeds take their
// seconds from the play's own seeded generator instead of the clock.
class SeededRandom : public RandomSource
{
public:
    explicit SeededRandom(std::mt19937_64& seeds) : m_seeds(seeds) {}
    void Reseed() override
    {
        // m_seeds() % 8640000 lies in 0..8639999, so each reseed gets 0.00 to 86399.99 in steps of
        // 0.01, and a given seed always reproduces the same draws.
        m_classic.reseedFrom(static_cast<float>(m_seeds() % 8640000u) / 100.0f);
    }
    float Draw(float x) override { return m_classic.Draw(x); }

private:
    std::mt19937_64& m_seeds;
    ClassicRandom m_classic;
};

// Only spaces are trimmed; tabs and other whitespace stay.
QString trimmedSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// Calls `visit` with the trimmed parts of every statement that the script can run, in order,
// the statements of "rand" alternatives included; stops when `visit` returns true.
bool forEachStatement(const QString& script,
                      const std::function<bool(const StatementParts&)>& visit, int depth = 0)
{
    qint16 separators = 0;
    try {
        // A script that cannot be split is treated as having nothing to visit.
        separators = CountSeparators(script);
    } catch (const RuntimeError&) {
        return false;
    }
    // n separators mean n + 1 statements, hence `<=`.
    for (int i = 0; i <= separators; ++i) {
        StatementParts parts = ParseStatement(static_cast<qint16>(i), script);
        // A statement with an empty command ends the walk.
        if (parts[0].isEmpty())
            return false;
        parts[0] = trimmedSpaces(parts[0]);
        parts[1] = trimmedSpaces(parts[1]);
        if (visit(parts))
            return true;
        // depth < 8 bounds the recursion into nested rand alternatives.
        if (parts[0].toLower() == QLatin1String("rand") && depth < 8) {
            try {
                const Alternatives alternatives = SplitAlternatives(parts[1]);
                for (const QString& alternative : alternatives) {
                    if (forEachStatement(alternative, visit, depth + 1))
                        return true;
                }
            } catch (const RuntimeError&) {
            }
        }
    }
    return false;
}

// The statement (from 1, counted in the script that Go ran) that showed a handler message or
// the unrecognised-command message: the first one that would show exactly that text.
int statementOf(const QString& script, const QString& message, int roomCount)
{
    // `top` is the 1-based number of the top-level statement being checked; a match inside a rand
    // alternative reports its rand's number.
    int top = 0;
    int found = 0;
    qint16 separators = 0;
    try {
        separators = CountSeparators(script);
    } catch (const RuntimeError&) {
        return 0;
    }
    for (int i = 0; i <= separators && !found; ++i) {
        StatementParts parts = ParseStatement(static_cast<qint16>(i), script);
        if (parts[0].isEmpty())
            break;
        top = i + 1;
        const auto check = [&](const StatementParts& p) {
            const QString command = p[0].toLower();
            // An unknown-command message matches a statement whose command is none of the five
            // handled here and whose text makes the message exactly, prefix + command + suffix.
            if (message.startsWith(kUnknownPrefix) && message.endsWith(kUnknownSuffix))
                return command != QLatin1String("%") && command != QLatin1String("msg") &&
                       command != QLatin1String("rndm") && command != QLatin1String("rand") &&
                       command != QLatin1String("end") &&
                       message == kUnknownPrefix + p[0] + kUnknownSuffix;
            // Handler messages are only looked for in %, end and rndm statements.
            if (command != QLatin1String("%") && command != QLatin1String("end") &&
                command != QLatin1String("rndm"))
                return false;
            // The description is the text between the handler prefix and the handler suffix.
            const QString description =
                message.mid(kHandlerPrefix.size(),
                            message.size() - kHandlerPrefix.size() - kHandlerSuffix.size());
            qint16 n = 0;
            try {
                // When the argument is not a number, the statement matches if the error raised
                // while reading it has exactly the message's description.
                n = textToInteger(p[1]);
            } catch (const RuntimeError& e) {
                return e.description() == description;
            }
            // A rndm matches any description other than noCurrentRecord's, or any description at
            // all when the quest has no rooms.
            if (command == QLatin1String("rndm"))
                return roomCount == 0 || description != err::noCurrentRecord().description();
            // A number of 0 or less matches only the noCurrentRecord description.
            if (n <= 0)
                return description == err::noCurrentRecord().description();
            // A number from 1 to roomCount matches any other description; a number above roomCount
            // matches nothing.
            return n <= roomCount && description != err::noCurrentRecord().description();
        };
        // Only the statement's own text (and, for "rand", its alternatives) is looked at.
        StatementParts trimmed = parts;
        trimmed[0] = trimmedSpaces(trimmed[0]);
        trimmed[1] = trimmedSpaces(trimmed[1]);
        if (check(trimmed)) {
            found = top;
            break;
        }
        if (trimmed[0].toLower() == QLatin1String("rand")) {
            try {
                for (const QString& alternative : SplitAlternatives(trimmed[1])) {
                    if (forEachStatement(alternative, check)) {
                        found = top;
                        break;
                    }
                }
            } catch (const RuntimeError&) {
            }
        }
    }
    return found;
}

bool isHandlerMessage(const QString& text)
{
    return (text.startsWith(kHandlerPrefix) && text.endsWith(kHandlerSuffix)) ||
           (text.startsWith(kUnknownPrefix) && text.endsWith(kUnknownSuffix));
}

// The script field that Go runs for the window's action text, as Go itself chooses it.
QString fieldFor(const PlaytestView& view, const QString& thing)
{
    // The action is compared case-insensitively with captions 1 to 4 first, then with the thing;
    // the first match wins, so when d2 and the thing both equal the action, d2 is used. No match
    // gives an empty field.
    const QString action = view.action.toLower();
    for (int n = 1; n <= 4; ++n) {
        if (view.GetChoiceCaption(n).toLower() == action)
            return QStringLiteral("d%1").arg(n);
    }
    if (thing.toLower() == action)
        return QStringLiteral("dthing");
    return {};
}

bool hasSecret(const QString& thing)
{
    return !thing.isEmpty() && thing != kNon;
}

class Player
{
public:
    // m_random holds a reference to m_seeds, so m_seeds must stay declared before m_random for it
    // to be built first.
    Player(Report& report, const Options& options)
        : m_report(report), m_options(options), m_seeds(options.seed), m_random(m_seeds)
    {}

    void indexRooms()
    {
        // Both branches add rooms in the store's order, so addRoom numbers them 1..n as read. The
        // file path reads the title from field 0, captions from fields 2 to 5 and the thing from
        // field 10.
        if (questtable::detectFormat(questtable::kFileName) == questtable::FileFormat::Sqlite) {
            // Read in one pass; the store gives each room's `ID` as the same text.
            for (const textform::Room& room : textform::readQuestFile(questtable::kFileName)) {
                RoomInfo info;
                info.id = QString::number(room.id);
                info.title = appendTo(QString(), room.fields[0]);
                for (size_t n = 0; n < 4; ++n)
                    info.captions[n] = appendTo(QString(), room.fields[2 + n]);
                info.thing = appendTo(QString(), room.fields[10]);
                addRoom(std::move(info));
            }
        } else {
            QuestStore store;
            store.Open(QuestStore::kConnection40);
            // The cursor is walked until it falls off either end of the records.
            while (!store.Eof() && !store.Bof()) {
                RoomInfo info;
                info.id = appendTo(QString(), store.FieldValue(QStringLiteral("ID")));
                info.title = appendTo(QString(), store.FieldValue(QStringLiteral("capt")));
                for (int n = 1; n <= 4; ++n)
                    info.captions[static_cast<size_t>(n - 1)] =
                        appendTo(QString(), store.FieldValue(QStringLiteral("q%1").arg(n)));
                info.thing = appendTo(QString(), store.FieldValue(QStringLiteral("thing")));
                addRoom(std::move(info));
                store.Move(1);
            }
            store.Close();
        }
        // Sized n + 1 so rooms index from 1. In m_taken and m_offered, slot 0 is the secret action
        // and slots 1 to 4 are the choices.
        m_visited.assign(m_report.rooms.size() + 1, false);
        m_taken.assign(m_report.rooms.size() + 1, {false, false, false, false, false});
        m_offered.assign(m_report.rooms.size() + 1, {false, false, false, false, false});
    }

    /// Plays one game; false when the quest cannot even start.
    bool playGame()
    {
        PlaytestView view;
        Game game(view, m_random);
        // The callback holds `game` by reference, so it is valid only within this call.
        view.onClick = [&game](int n) { game.PickChoice(n); };
        try {
            // A quest that cannot start is recorded once at room 1 with no field and an empty
            // path, and the false return makes play stop all further games.
            game.StartGame();
        } catch (const RuntimeError& e) {
            addFatal(Place{1, QString()}, e, {});
            m_report.startFailed = true;
            return false;
        }
        ++m_report.gamesPlayed;
        m_report.messageBoxes += view.messages.size();
        view.messages.clear();
        // A store with no current record after starting leaves nothing to play; the game has
        // already been counted, but play stops here.
        if (game.store().Eof() || game.store().Bof())
            return false;

        Path path;
        std::map<QString, size_t> seen; // window state to the length of the path when it was met
        int room = currentRoom(game);
        markVisited(room);
        qint64 steps = 0;
        for (;;) {
            // Go disabled means the game has ended: the ending is counted at the current room.
            if (!view.goEnabled) {
                ++m_report.endings[room];
                break;
            }
            // A game still running after the step limit counts as a loop at the room where it
            // stopped.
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
            // Without a visible action field, or with no shown choice and no secret, the player
            // cannot go on: a dead end.
            if (!view.actionVisible || (offered.empty() && !secret)) {
                ++m_report.deadEnds[room];
                break;
            }

            // A state met before closes a loop: the inputs since then are dropped from the path.
            const QString state = view.signature(room, thing);
            // Returning to a state cuts the path back to its length when that state was first met
            // and forgets later states. With A at 0, B at 1 and C at 2, meeting B again at length
            // 3 leaves a path of length 1, erases C and keeps A and B. The paths reported for
            // fatals and off-room exits therefore carry no repeated loops.
            if (const auto it = seen.find(state); it != seen.end()) {
                path.resize(it->second);
                for (auto s = seen.begin(); s != seen.end();)
                    s = s->second > path.size() ? seen.erase(s) : std::next(s);
            } else {
                seen.emplace(state, path.size());
            }

            Input input;
            input.room = room;
            // The secret is typed when no choice is shown, or otherwise about one time in eight.
            if (secret && (offered.empty() || m_seeds() % 8 == 0)) {
                input.text = thing;
                view.SetActionText(thing);
            } else {
                // A shown choice is picked by the generator's value modulo the number shown.
                input.choice = offered[static_cast<size_t>(m_seeds() % offered.size())];
                input.text = view.GetChoiceCaption(input.choice);
                view.SelectChoice(input.choice);
            }
            path.push_back(input);
            // Worked out after the input is applied, since Go chooses the field from the action
            // text now in the view.
            const Place place{room, fieldFor(view, thing)};
            if (!place.field.isEmpty()) {
                // The slot is 0 for dthing, otherwise the last digit of dN, so d3 gives 3.
                const int slot =
                    place.field == QLatin1String("dthing") ? 0 : place.field.back().digitValue();
                m_taken[static_cast<size_t>(room)][static_cast<size_t>(slot)] = true;
            }
            ++steps;
            QString script;
            if (!place.field.isEmpty())
                script = appendTo(QString(), game.store().FieldValue(place.field));
            try {
                game.SubmitAction();
            } catch (const RuntimeError& e) {
                // Messages shown before the fatal error are recorded as well.
                noteMessages(view, place, script);
                addFatal(place, e, path);
                break;
            }
            noteMessages(view, place, script);
            // Off the records after Go: with Go disabled this is an ending counted under room 0,
            // which roomName shows as «за последней комнатой»; with Go still enabled, the script
            // led outside the rooms.
            if (game.store().Eof() || game.store().Bof()) {
                if (!view.goEnabled) {
                    ++m_report.endings[0];
                } else {
                    addOffRooms(place, path);
                }
                break;
            }
            // An ID that was not indexed gives room 0, which markVisited ignores.
            room = currentRoom(game);
            markVisited(room);
        }
        m_report.totalSteps += steps;
        m_report.longest = std::max(m_report.longest, steps);
        return true;
    }

    void finish()
    {
        // Rooms are reported from visited ones only; a room never reached has no untaken choices.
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
        // The maps are ordered by their keys, so the report's order follows place, not discovery.
        for (auto& [key, message] : m_messages)
            m_report.messages.push_back(message);
        for (auto& [key, fatal] : m_fatals)
            m_report.fatals.push_back(fatal);
        for (auto& [key, off] : m_offRooms)
            m_report.offRooms.push_back(off);
    }

private:
    void addRoom(RoomInfo info)
    {
        // emplace keeps the first room for an ID, so a later room with the same ID never becomes
        // the current room.
        m_numbers.emplace(info.id, static_cast<int>(m_report.rooms.size()) + 1);
        m_report.rooms.push_back(std::move(info));
    }

    int currentRoom(Game& game)
    {
        const auto it =
            m_numbers.find(appendTo(QString(), game.store().FieldValue(QStringLiteral("ID"))));
        return it == m_numbers.end() ? 0 : it->second;
    }

    void markVisited(int room)
    {
        if (room > 0 && static_cast<size_t>(room) < m_visited.size())
            m_visited[static_cast<size_t>(room)] = true;
    }

    void noteMessages(PlaytestView& view, const Place& place, const QString& script)
    {
        m_report.messageBoxes += view.messages.size();
        for (const QString& text : view.messages) {
            if (!isHandlerMessage(text))
                continue;
            const int statement =
                statementOf(script, text, static_cast<int>(m_report.rooms.size()));
            // The same text at a different place or statement is counted as a separate message.
            auto& message = m_messages[{place, statement, text}];
            message.place = place;
            message.statement = statement;
            message.text = text;
            ++message.count;
        }
        view.messages.clear();
    }

    static bool shorter(const Path& a, const Path& b) { return a.size() < b.size(); }

    void addFatal(const Place& place, const RuntimeError& e, const Path& path)
    {
        auto& fatal = m_fatals[{place, e.number(), e.description()}];
        // The first occurrence sets the path; later occurrences replace it only with a strictly
        // shorter one.
        if (fatal.count == 0 || shorter(path, fatal.path))
            fatal.path = path;
        fatal.place = place;
        fatal.number = e.number();
        fatal.description = e.description();
        ++fatal.count;
    }

    void addOffRooms(const Place& place, const Path& path)
    {
        // Kept per place: the count of games, and the shortest path seen with the same rule as
        // addFatal.
        auto& off = m_offRooms[place];
        if (off.count == 0 || shorter(path, off.path))
            off.path = path;
        off.place = place;
        ++off.count;
    }

    Report& m_report;
    const Options& m_options;
    std::mt19937_64 m_seeds;
    SeededRandom m_random;
    std::map<QString, int> m_numbers;
    std::vector<bool> m_visited;
    std::vector<std::array<bool, 5>> m_taken;
    std::vector<std::array<bool, 5>> m_offered;
    std::map<std::tuple<Place, int, QString>, HandlerMessage> m_messages;
    std::map<std::tuple<Place, int, QString>, Fatal> m_fatals;
    std::map<Place, OffRooms> m_offRooms;
};

// While it lives, the working directory is a fresh folder whose data.mdb is the quest file, so
// that the engine opens it as the player opens its data.mdb.
class QuestFolder
{
public:
    // m_previous is taken before m_dir is created, since members are initialised in declaration
    // order. A failure at any step throws before the working directory changes, and then the
    // destructor does not run.
    explicit QuestFolder(const QString& path) : m_previous(QDir::currentPath())
    {
        const QFileInfo info(path);
        // Raised here, the errors of a file that is no quest name the file given, not the
        // link the engine opens.
        questtable::detectFormat(path);
        if (!m_dir.isValid() ||
            !QFile::link(info.absoluteFilePath(), m_dir.filePath(questtable::kFileName)) ||
            !QDir::setCurrent(m_dir.path()))
            throw err::writeFailed(questtable::kFileName,
                                   QStringLiteral("не удалось создать временную папку."));
    }
    // The directory is restored in the body, before m_dir is destroyed, so the temporary folder is
    // removed only after the program has left it.
    ~QuestFolder() { QDir::setCurrent(m_previous); }
    QuestFolder(const QuestFolder&) = delete;
    QuestFolder& operator=(const QuestFolder&) = delete;

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

QString roomName(const Report& report, int room)
{
    // Room 0, used for endings off the records, and any number out of range get this wording.
    if (room <= 0 || static_cast<size_t>(room) > report.rooms.size())
        return QStringLiteral("за последней комнатой");
    const RoomInfo& info = report.rooms[static_cast<size_t>(room - 1)];
    return QStringLiteral("комната %1 (ID %2) «%3»").arg(room).arg(info.id, info.title);
}

QString placeName(const Report& report, const Place& place)
{
    // An empty field marks a failure at start (see playGame).
    if (place.field.isEmpty())
        return QStringLiteral("при запуске");
    return roomName(report, place.room) + QStringLiteral(", ") + place.field;
}

QString pathText(const Path& path)
{
    if (path.empty())
        return QStringLiteral("сразу при запуске");
    QStringList steps;
    int i = 0;
    for (const Input& input : path) {
        ++i;
        // Each step is numbered from 1 and says whether a choice was picked or the text was typed.
        steps << (input.choice > 0 ? QStringLiteral("%1. в комнате %2 выбрать «%3» и нажать «Идти»")
                                         .arg(i)
                                         .arg(input.room)
                                         .arg(input.text)
                                   : QStringLiteral("%1. в комнате %2 ввести «%3» и нажать «Идти»")
                                         .arg(i)
                                         .arg(input.room)
                                         .arg(input.text));
    }
    // Joined with a line break and six spaces, to line up under «кратчайший путь» in formatText.
    return steps.join(QStringLiteral("\n      "));
}

QJsonArray pathJson(const Path& path)
{
    QJsonArray steps;
    for (const Input& input : path) {
        QJsonObject step{{QStringLiteral("room"), input.room},
                         {QStringLiteral("text"), input.text}};
        if (input.choice > 0)
            step.insert(QStringLiteral("choice"), input.choice);
        else
            step.insert(QStringLiteral("typed"), true);
        steps.append(step);
    }
    return steps;
}

QJsonObject placeJson(const Place& place)
{
    return {{QStringLiteral("room"), place.room}, {QStringLiteral("field"), place.field}};
}

} // namespace

Report play(const QString& path, const Options& options,
            const std::function<void(qint64)>& progress)
{
    Report report;
    report.file = path;
    report.options = options;
    // The folder lives for the whole play, so every game opens the linked file as its data.mdb.
    const QuestFolder folder(path);
    Player player(report, options);
    player.indexRooms();
    for (qint64 g = 0; g < options.games; ++g) {
        // The first game that cannot start, or finds no room, ends the run; progress gets the
        // number of games finished.
        if (!player.playGame())
            break;
        if (progress)
            progress(g + 1);
    }
    player.finish();
    return report;
}

QString formatText(const Report& r)
{
    QString t;
    t += QStringLiteral("Автоматическая игра: %1, игр: %2, предел ходов в игре: %3, зерно: %4.\n")
             .arg(r.file)
             .arg(r.gamesPlayed)
             .arg(r.options.steps)
             .arg(r.options.seed);
    // With no rooms, only the header is written.
    if (r.rooms.empty()) {
        t += QStringLiteral("В квесте нет ни одной комнаты: играть нечего.\n");
        return t;
    }

    t += QStringLiteral("\nПрограмма завершилась бы с ошибкой выполнения:%1\n")
             .arg(r.fatals.empty() ? QStringLiteral(" ни разу") : QString());
    for (const Fatal& f : r.fatals)
        t += QStringLiteral(
                 "  %1: Ошибка выполнения '%2': %3 — игр: %4\n    кратчайший путь:\n      %5\n")
                 .arg(placeName(r, f.place))
                 .arg(f.number)
                 .arg(f.description)
                 .arg(f.count)
                 .arg(pathText(f.path));

    t += QStringLiteral("\nКонцовки:%1\n")
             .arg(r.endings.empty() ? QStringLiteral(" ни одной") : QString());
    for (const auto& [room, count] : r.endings)
        t += QStringLiteral("  %1 — игр: %2\n").arg(roomName(r, room)).arg(count);

    t += QStringLiteral("\nНепосещённые комнаты:%1\n")
             .arg(r.unvisited.empty() ? QStringLiteral(" нет") : QString());
    for (const int room : r.unvisited)
        t += QStringLiteral("  %1\n").arg(roomName(r, room));

    t += QStringLiteral("\nНи разу не выбранные варианты и секретные действия:%1\n")
             .arg(r.untaken.empty() ? QStringLiteral(" нет") : QString());
    for (const auto& [room, choice] : r.untaken) {
        // Rooms in `untaken` come from visited rooms, so room ≥ 1 and the index is valid.
        const RoomInfo& info = r.rooms[static_cast<size_t>(room - 1)];
        t += choice > 0 ? QStringLiteral("  %1: вариант %2 «%3»\n")
                              .arg(roomName(r, room))
                              .arg(choice)
                              .arg(info.captions[static_cast<size_t>(choice - 1)])
                        : QStringLiteral("  %1: секретное действие «%2»\n")
                              .arg(roomName(r, room), info.thing);
    }

    t += QStringLiteral("\nСообщения об ошибках в сценариях:%1\n")
             .arg(r.messages.empty() ? QStringLiteral(" нет") : QString());
    for (const HandlerMessage& m : r.messages)
        t += QStringLiteral("  %1, оператор %2: «%3» — раз: %4\n")
                 .arg(placeName(r, m.place),
                      m.statement > 0 ? QString::number(m.statement) : QStringLiteral("?"), m.text)
                 .arg(m.count);

    t += QStringLiteral("\n«Идти» перестаёт действовать (сценарий увёл за пределы комнат):%1\n")
             .arg(r.offRooms.empty() ? QStringLiteral(" ни разу") : QString());
    for (const OffRooms& o : r.offRooms)
        t += QStringLiteral("  %1 — игр: %2\n    кратчайший путь:\n      %3\n")
                 .arg(placeName(r, o.place))
                 .arg(o.count)
                 .arg(pathText(o.path));

    if (!r.deadEnds.empty()) {
        t += QStringLiteral("\nТупики (ни одного варианта и нет секретного действия):\n");
        for (const auto& [room, count] : r.deadEnds)
            t += QStringLiteral("  %1 — игр: %2\n").arg(roomName(r, room)).arg(count);
    }

    t += QStringLiteral("\nИгры, дошедшие до предела в %1 ходов (петля): %2\n")
             .arg(r.options.steps)
             .arg(r.loopGames);
    for (const auto& [room, count] : r.loops)
        t += QStringLiteral("  на пределе: %1 — игр: %2\n").arg(roomName(r, room)).arg(count);

    // 0 when no game was played, avoiding a division by zero.
    const double average =
        r.gamesPlayed > 0 ? static_cast<double>(r.totalSteps) / static_cast<double>(r.gamesPlayed)
                          : 0;
    t += QStringLiteral(
             "\nХодов в игре: в среднем %1, в самой длинной %2. Сообщений показано: %3.\n")
             .arg(average, 0, 'f', 1)
             .arg(r.longest)
             .arg(r.messageBoxes);
    return t;
}

QByteArray formatJson(const Report& r)
{
    QJsonObject root;
    root.insert(QStringLiteral("file"), r.file);
    root.insert(QStringLiteral("games"), r.gamesPlayed);
    root.insert(QStringLiteral("steps"), r.options.steps);
    // Written as a string, because JSON numbers are read as doubles and a 64-bit seed above 2^53
    // would lose digits.
    root.insert(QStringLiteral("seed"), QString::number(r.options.seed));
    root.insert(QStringLiteral("rooms"), static_cast<qint64>(r.rooms.size()));
    QJsonArray fatals;
    for (const Fatal& f : r.fatals)
        fatals.append(QJsonObject{{QStringLiteral("place"), placeJson(f.place)},
                                  {QStringLiteral("number"), f.number},
                                  {QStringLiteral("description"), f.description},
                                  {QStringLiteral("games"), f.count},
                                  {QStringLiteral("path"), pathJson(f.path)}});
    root.insert(QStringLiteral("fatal"), fatals);
    QJsonArray endings;
    for (const auto& [room, count] : r.endings)
        endings.append(
            QJsonObject{{QStringLiteral("room"), room}, {QStringLiteral("games"), count}});
    root.insert(QStringLiteral("endings"), endings);
    QJsonArray unvisited;
    for (const int room : r.unvisited)
        unvisited.append(room);
    root.insert(QStringLiteral("unvisited"), unvisited);
    QJsonArray untaken;
    for (const auto& [room, choice] : r.untaken)
        untaken.append(
            QJsonObject{{QStringLiteral("room"), room},
                        {QStringLiteral("field"), choice > 0 ? QStringLiteral("d%1").arg(choice)
                                                             : QStringLiteral("dthing")}});
    root.insert(QStringLiteral("untaken"), untaken);
    QJsonArray messages;
    for (const HandlerMessage& m : r.messages)
        messages.append(QJsonObject{{QStringLiteral("place"), placeJson(m.place)},
                                    {QStringLiteral("statement"), m.statement},
                                    {QStringLiteral("text"), m.text},
                                    {QStringLiteral("count"), m.count}});
    root.insert(QStringLiteral("messages"), messages);
    QJsonArray off;
    for (const OffRooms& o : r.offRooms)
        off.append(QJsonObject{{QStringLiteral("place"), placeJson(o.place)},
                               {QStringLiteral("games"), o.count},
                               {QStringLiteral("path"), pathJson(o.path)}});
    root.insert(QStringLiteral("offRooms"), off);
    QJsonArray dead;
    for (const auto& [room, count] : r.deadEnds)
        dead.append(QJsonObject{{QStringLiteral("room"), room}, {QStringLiteral("games"), count}});
    root.insert(QStringLiteral("deadEnds"), dead);
    root.insert(QStringLiteral("loopGames"), r.loopGames);
    root.insert(QStringLiteral("averageSteps"),
                r.gamesPlayed > 0
                    ? static_cast<double>(r.totalSteps) / static_cast<double>(r.gamesPlayed)
                    : 0.0);
    root.insert(QStringLiteral("longestGame"), r.longest);
    root.insert(QStringLiteral("messageBoxes"), r.messageBoxes);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace virn::playtest

namespace virn::authoring {

int runPlaytest(const QStringList& arguments)
{
    CommandLine line(
        QStringLiteral("playtest"),
        QStringLiteral("[--games N] [--steps N] [--seed S] [--format=text|json] [ФАЙЛ]"),
        QStringLiteral("Играет квест через настоящий движок: в каждой игре выбирает "
                       "варианты наугад, иногда вводит\nсекретное действие комнаты, и "
                       "сообщает концовки, непосещённые комнаты, сообщения\nоб ошибках "
                       "и каждый путь к аварийному завершению программы. Код выхода 1,\n"
                       "если какая-то игра завершила бы программу."),
        1);
    line.addOption(QCommandLineOption(QStringLiteral("games"),
                                      QStringLiteral("сколько игр сыграть (1000)"),
                                      QStringLiteral("N")));
    line.addOption(QCommandLineOption(QStringLiteral("steps"),
                                      QStringLiteral("предел ходов в одной игре (500)"),
                                      QStringLiteral("N")));
    line.addOption(QCommandLineOption(QStringLiteral("seed"),
                                      QStringLiteral("зерно случайных выборов (1)"),
                                      QStringLiteral("S")));
    line.addOption(QCommandLineOption(QStringLiteral("format"),
                                      QStringLiteral("вид отчёта: text или json"),
                                      QStringLiteral("ВИД"), QStringLiteral("text")));
    if (const auto status = line.parse(arguments))
        return *status;
    playtest::Options options;
    const auto games = line.positiveNumber(QStringLiteral("games"), options.games);
    if (!games)
        return kExitUsage;
    const auto steps = line.positiveNumber(QStringLiteral("steps"), options.steps);
    if (!steps)
        return kExitUsage;
    options.games = *games;
    options.steps = *steps;
    if (line.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options.seed = line.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            return usageError(line.command(),
                              QStringLiteral("зерно должно быть целым числом от 0, а "
                                             "не «%1»")
                                  .arg(line.value(QStringLiteral("seed"))));
    }
    const auto format =
        line.choice(QStringLiteral("format"), {QStringLiteral("text"), QStringLiteral("json")},
                    QStringLiteral("вид отчёта"));
    if (!format)
        return kExitUsage;

    // The bar is drawn only when standard error is a terminal, so redirected output stays free of
    // it.
    const bool bar = ::isatty(STDERR_FILENO) == 1;
    qint64 shown = -1;
    const auto progress = [&](qint64 done) {
        // The bar is redrawn only when the whole percentage changes: with 1000 games, games 1 to 9
        // all show 0%. At 50% it shows 15 of its 30 marks.
        const qint64 percent = done * 100 / options.games;
        if (!bar || percent == shown)
            return;
        shown = percent;
        const int width = 30;
        const auto filled = static_cast<int>(percent * width / 100);
        writeError(
            QStringLiteral("\r[%1%2] %3% (%4 из %5)")
                .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
                .arg(percent)
                .arg(done)
                .arg(options.games));
    };
    playtest::Report report;
    try {
        report = playtest::play(line.questFile(), options, progress);
    } catch (const RuntimeError& e) {
        // The newline ends the bar's line, so the error starts on a line of its own.
        if (bar)
            writeError(QStringLiteral("\n"));
        return reportError(line.questFile(), e);
    }
    if (bar && shown >= 0)
        writeError(QStringLiteral("\r%1\r").arg(QString(60, QLatin1Char(' '))));
    writeOut(*format == QLatin1String("json") ? QString::fromUtf8(playtest::formatJson(report))
                                              : playtest::formatText(report));
    // Exits with the findings code when any game would have ended the program with a runtime
    // error.
    return report.fatals.empty() ? kExitOk : kExitFindings;
}

} // namespace virn::authoring
