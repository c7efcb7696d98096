// Room-safe edits: after each insert, move or delete every choice still leads to the room of
// the same caption, comments and formatting stay, and what renumbering cannot keep is refused.
#include "roomedit.h"
#include "roomgraph.h"
#include "tempquest.h"
#include "textform.h"
#include "textformreader.h"
#include "textformwriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <map>
#include <set>
#include <tuple>

using namespace virn::document;
using virn::Quest;

namespace {

// Where each choice of each room leads, rooms and targets named by their captions.
using Route = std::tuple<int, QString, int, bool, QString>;
using Routes = std::map<QString, std::set<Route>>;

// Keys each room's routes by its caption, with a null caption as the empty string, so rooms that
// share a caption pool their routes. No room number is kept, so a correct renumbering leaves the
// map equal.
Routes routesOf(const Quest& quest)
{
    const virn::authoring::RoomGraph graph = virn::authoring::buildGraph(quest);
    Routes routes;
    for (int n = 1; n <= quest.roomCount(); ++n) {
        std::set<Route>& room = routes[quest.room(n).capt.value_or(QString())];
        for (const virn::authoring::Exit& exit : graph.exitsOf(n)) {
            // Every target outside 1..roomCount shows as «—». In a 3-room quest «end 4» therefore
            // stays equal only while it stays out of range.
            const QString target = exit.to >= 1 && exit.to <= quest.roomCount()
                                       ? quest.room(exit.to).capt.value_or(QString())
                                       : QStringLiteral("—");
            room.insert({exit.source, exit.label, int(exit.way), exit.ends, target});
        }
    }
    return routes;
}

Routes routesOfText(const QByteArray& text)
{
    const auto read = virn::textform::readText(text);
    // The text after << is built only when the expectation fails, so errors.front() is read only
    // when there is an error. The whole text is printed so the faulty line can be found.
    EXPECT_TRUE(read.errors.empty()) << read.errors.front().message.toStdString() << "\n"
                                     << text.toStdString();
    return routesOf(read.quest);
}

QByteArray demoText()
{
    // VIRN_DEMO_TEXT is a path given at build time. If it does not open, the test fails here and
    // an empty text is returned.
    QFile file(QStringLiteral(VIRN_DEMO_TEXT));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A quest of `count` rooms, each caption its own, whose choices go, end and branch by number,
// with comments between the rooms.
QByteArray generatedQuest(int count, QRandomGenerator& random)
{
    Quest quest;
    for (int n = 1; n <= count; ++n) {
        virn::Room room;
        room.number = n;
        // IDs go up by ten so they differ from room numbers. Captions are unique, so routesOf
        // keeps each room apart.
        room.id = QString::number(n * 10);
        room.capt = QStringLiteral("Комната %1").arg(n);
        room.hist = QStringLiteral("Рассказ\r\nв две строки");
        room.thing = QStringLiteral("non");
        room.dthing = QString();
        for (int c = 0; c < 4; ++c) {
            // a and b fall in 1..count, so before any edit every numeric target is a real room.
            const int a = 1 + int(random.bounded(count));
            const int b = 1 + int(random.bounded(count));
            const QString scripts[] = {
                QStringLiteral("% %1").arg(a),
                QStringLiteral("msg \"Шаг; ещё\"; % %1").arg(a),
                QStringLiteral("rand \"% %1,msg Нет; end %2\"").arg(a).arg(b),
                QStringLiteral("end %1").arg(a),
                QStringLiteral("msg Тупик"),
            };
            room.captions[size_t(c)] =
                c == 3 ? QStringLiteral("non") : QStringLiteral("Выбор %1").arg(c + 1);
            room.scripts[size_t(c)] = scripts[random.bounded(5)];
        }
        quest.rooms.push_back(room);
    }
    QByteArray text = virn::textform::toText(quest);
    // Each entry that follows a newline gets a comment line above it, so the edits are also
    // checked for keeping comments between rooms.
    text.replace("\n- ID:", "\n# комментарий к комнате\n- ID:");
    return text;
}

std::multiset<QByteArray> commentsOf(const QByteArray& text)
{
    std::multiset<QByteArray> comments;
    for (const QByteArray& line : text.split('\n')) {
        // Only whole comment lines are collected, indented or not. A comment after a value, like
        // «# c1», is not collected.
        if (line.trimmed().startsWith('#'))
            comments.insert(line);
    }
    return comments;
}

// Applies one edit and checks what it must keep; gives whether it was made.
bool editKeepsRoutes(const QByteArray& text, int op, int room, int position)
{
    const int count = virn::textform::readText(text).quest.roomCount();
    Routes before = routesOfText(text);
    RoomEdit edit;
    // op 0 inserts after room, op 1 moves room to position, and any other op deletes room. None is
    // forced, so unsafe edits come back refused.
    if (op == 0)
        edit = insertRoomAfter(text, room, false);
    else if (op == 1)
        edit = moveRoom(text, room, position, false);
    else
        edit = deleteRoom(text, room, false);
    if (edit.refused) {
        EXPECT_FALSE(edit.warnings.isEmpty());
        EXPECT_TRUE(edit.text.isEmpty());
        return false;
    }
    Routes after = routesOfText(edit.text);
    const auto read = virn::textform::readText(edit.text);
    // For example, an insert into a 5-room text must read back as 6 rooms and a delete as 4.
    EXPECT_EQ(read.quest.roomCount(), count + (op == 0 ? 1 : op == 2 ? -1 : 0));
    // New rooms, of this edit or of an earlier one, share their caption.
    after.erase(QStringLiteral("Новая комната"));
    before.erase(QStringLiteral("Новая комната"));
    if (op == 2) {
        before.erase(virn::textform::readText(text).quest.room(room).capt.value_or(QString()));
        // A comment above the deleted room goes with it.
        std::multiset<QByteArray> kept = commentsOf(edit.text);
        // Both sides carry +1, so this is kept ≤ original: the delete may drop comment lines but
        // must not add any.
        EXPECT_LE(kept.size() + 1, commentsOf(text).size() + 1);
    } else {
        EXPECT_EQ(commentsOf(edit.text), commentsOf(text));
    }
    EXPECT_EQ(after, before) << "op " << op << " room " << room << " to " << position << "\n"
                             << edit.text.toStdString();
    return true;
}

TEST(RoomEdit, everyRouteReachesTheSameRoomsOnTheDemo)
{
    const QByteArray text = demoText();
    const int count = virn::textform::readText(text).quest.roomCount();
    int made = 0;
    // Three separate edits on the same demo text for each room: an insert after it, a move to the
    // mirrored place count + 1 − room (room 1 of 10 goes to 10, room 10 to 1), and a delete.
    for (int room = 1; room <= count; ++room) {
        made += editKeepsRoutes(text, 0, room, 0);
        made += editKeepsRoutes(text, 1, room, count + 1 - room);
        made += editKeepsRoutes(text, 2, room, 0);
    }
    // Refusals are allowed, but more than count of the 3 × count edits must be made, so the test
    // cannot pass on refusals alone.
    EXPECT_GT(made, count);
}

TEST(RoomEdit, everyRouteReachesTheSameRoomsOnGeneratedQuests)
{
    // A fixed seed gives the same quests and edits on every run, so a failure can be replayed.
    QRandomGenerator random(7);
    for (int quest = 0; quest < 20; ++quest) {
        const int count = 3 + int(random.bounded(12));
        QByteArray text = generatedQuest(count, random);
        for (int step = 0; step < 6; ++step) {
            const int n = virn::textform::readText(text).quest.roomCount();
            const int op = int(random.bounded(3));
            // An insert may take room 0, which puts the new room before the first. A move or
            // delete takes 1..n.
            const int room = op == 0 ? int(random.bounded(n + 1)) : 1 + int(random.bounded(n));
            const int position = 1 + int(random.bounded(n));
            if (!editKeepsRoutes(text, op, room, position))
                continue;
            // The next edit works on this one's result.
            RoomEdit edit = op == 0   ? insertRoomAfter(text, room, false)
                            : op == 1 ? moveRoom(text, room, position, false)
                                      : deleteRoom(text, room, false);
            text = edit.text;
        }
    }
}

// Holds a header comment, a comment after a value, trailing spaces, escaped quotes in a
// double-quoted script, a single-quoted script and a comment above room 2, all of which the edits
// must carry over.
const char* const kSmall = "# Шапка\n"
                           "- ID: 1\n"
                           "  capt: Первая   # c1\n"
                           "  q1: Вперёд\n"
                           "  d1: \"% 2; msg \\\"3\\\"\"   \n"
                           "# о второй\n"
                           "- ID: 2\n"
                           "  capt: Вторая\n"
                           "  d1: rand \"% 1,% 3\"\n"
                           "- ID: 3\n"
                           "  capt: Третья\n"
                           "  d1: 'end 2'\n";

TEST(RoomEdit, movesWholeEntriesAndChangesOnlyTheNumbers)
{
    const RoomEdit edit = moveRoom(kSmall, 3, 1, false);
    ASSERT_FALSE(edit.refused) << edit.warnings.join(u'\n').toStdString();
    // Moving room 3 to position 1 makes Первая room 2 and Вторая room 3. So «end 2» becomes «end
    // 3», «% 2» becomes «% 3», and rand «% 1,% 3» becomes «% 2,% 1», while the «3» inside msg
    // stays. The moved entry keeps ID 3 and the entries after it get 4 and 5.
    EXPECT_EQ(edit.text.toStdString(), "# Шапка\n"
                                       "- ID: 3\n"
                                       "  capt: Третья\n"
                                       "  d1: 'end 3'\n"
                                       "- ID: 4\n"
                                       "  capt: Первая   # c1\n"
                                       "  q1: Вперёд\n"
                                       "  d1: \"% 3; msg \\\"3\\\"\"   \n"
                                       "# о второй\n"
                                       "- ID: 5\n"
                                       "  capt: Вторая\n"
                                       "  d1: rand \"% 2,% 1\"\n");
}

TEST(RoomEdit, insertsARoomInTheTextsOwnLineBreaks)
{
    QByteArray crlf(kSmall);
    crlf.replace("\n", "\r\n");
    const RoomEdit edit = insertRoomAfter(crlf, 1, false);
    ASSERT_FALSE(edit.refused);
    // Inserted after room 1, the new room takes ID 2, and room 1's «% 2» is renumbered to «% 3».
    EXPECT_TRUE(edit.text.contains("  d1: \"% 3; msg \\\"3\\\"\"   \r\n- ID: 2\r\n  capt: Новая "
                                   "комната\r\n"));
    EXPECT_TRUE(
        edit.text.contains("# о второй\r\n- ID: 3\r\n  capt: Вторая\r\n  d1: rand \"% 1,% 4\""));
    // A stray or empty LF line next to a CRLF one would show up as «\n\n».
    EXPECT_FALSE(edit.text.contains("\n\n"));
}

TEST(RoomEdit, refusesWhatRenumberingCannotKeepUnlessForced)
{
    // Room 4's «rndm 2» shows room 1 or 2, as the warning below says, so any edit that renumbers
    // those two rooms is unsafe.
    const QByteArray withRndm = QByteArray(kSmall) + "- ID: 4\n  capt: Четвёртая\n  d1: rndm 2\n";
    const struct
    {
        const char* name;
        QByteArray text;
        std::function<RoomEdit(const QByteArray&, bool)> edit;
        const char* warning;
    } cases[] = {
        {"deletedRoomReferenced", kSmall, [](auto& t, bool f) { return deleteRoom(t, 2, f); },
         "ведёт в удаляемую комнату 2"},
        {"rndmWhenRoomOneMoves", withRndm, [](auto& t, bool f) { return moveRoom(t, 4, 1, f); },
         "«rndm 2» показывает комнату 1 или 2"},
        {"rndmWhenARoomIsInsertedFirst", withRndm,
         [](auto& t, bool f) { return insertRoomAfter(t, 0, f); }, "«rndm 2»"},
        {"beyondTheLastBecomesARoom", QByteArray(kSmall).replace("end 2", "end 4"),
         [](auto& t, bool f) { return insertRoomAfter(t, 3, f); },
         "ведёт за последнюю комнату, а после изменения поведёт в комнату 4"},
        {"damagedText", QByteArray(kSmall) + "\tcapt: x\n",
         [](auto& t, bool f) { return moveRoom(t, 1, 2, f); }, "в тексте есть ошибки"},
    };
    // Each case is refused without force, with the given words in its warnings, and goes through
    // with force. The damaged text is the exception: its forced result is not checked.
    for (const auto& c : cases) {
        const RoomEdit refused = c.edit(c.text, false);
        EXPECT_TRUE(refused.refused) << c.name;
        EXPECT_TRUE(refused.warnings.join(u'\n').contains(QString::fromUtf8(c.warning)))
            << c.name << ": " << refused.warnings.join(u'\n').toStdString();
        const RoomEdit forced = c.edit(c.text, true);
        if (std::string(c.name) != "damagedText") {
            EXPECT_FALSE(forced.refused) << c.name;
        }
    }
    // The rndm stays safe where rooms 1 and 2 stay.
    EXPECT_FALSE(moveRoom(withRndm, 4, 3, false).refused);
}

// The real program: an insert in place, then a refused delete that leaves the file as it was.
TEST(RoomCommand, editsTheFileInPlaceAndRefusesWithoutForce)
{
    virn::testing::TempQuestDir dir;
    const QString path = dir.path() + QStringLiteral("/квест.yaml");
    const QByteArray text = demoText();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QProcess room;
    // VIRNQUEST is the program's path given at build time. «room insert 3» edits the file itself,
    // which is checked below by reading it back.
    room.start(QStringLiteral(VIRNQUEST),
               {QStringLiteral("room"), QStringLiteral("insert"), QStringLiteral("3"), path});
    ASSERT_TRUE(room.waitForFinished(60000));
    EXPECT_EQ(room.exitCode(), 0) << room.readAllStandardError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray inserted = file.readAll();
    file.close();
    Routes after = routesOfText(inserted);
    after.erase(QStringLiteral("Новая комната"));
    EXPECT_EQ(after, routesOfText(text));

    room.start(QStringLiteral(VIRNQUEST),
               {QStringLiteral("room"), QStringLiteral("delete"), QStringLiteral("2"), path});
    ASSERT_TRUE(room.waitForFinished(60000));
    // Room 2 of the demo is a target, so the unforced delete is refused with exit code 1 and the
    // reason on standard error.
    EXPECT_EQ(room.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(room.readAllStandardError())
                    .contains(QStringLiteral("ведёт в удаляемую комнату 2")));
    // The same QFile is opened again after close. Its bytes must equal the inserted text, which
    // shows the refused delete wrote nothing.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), inserted);
}

} // namespace
