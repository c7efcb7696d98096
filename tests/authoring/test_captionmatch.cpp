// Which choice "Идти" runs for a typed caption, as the check reads it and as the real player
// does it. The check lower-cases a caption once and keeps that for the next rooms that share
// the very same text, so rooms repeat their neighbours' captions here, in part or in whole.
#include "check.h"
#include "questbuilder.h"
#include "recordingview.h"
#include "rooms.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

using namespace virn;
using namespace virn::authoring;
using virn::testing::GameFixture;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

namespace {

struct Actions
{
    const char* name;
    std::array<const char*, 4> captions;
    const char* thing;
};

// Each choice's script shows its own field name, so the message tells which one ran.
const Actions kRooms[] = {
    {"Cyrillic case", {"Вперёд", "ВПЕРЁД", "Назад", "назад"}, "вПеРёД"},
    {"the same texts again", {"Вперёд", "ВПЕРЁД", "Назад", "назад"}, "вПеРёД"},
    {"one caption changed", {"Вперёд", "Налево", "Назад", "назад"}, "НАЛЕВО"},
    {"near misses of the marker", {"Non", "non ", "NON", "Вперёд"}, "nOn"},
    {"trailing and leading blanks", {"Да", "Да ", " Да", "ДА"}, "да "},
    {"the letter Ё and the letter Е", {"Ёлка", "ёлка", "Елка", "ЁЛКА"}, "елка"},
    {"Greek sigmas", {"Σ", "σ", "ς", "ΣΣ"}, "σς"},
    {"dotted capital I", {"İ", "i̇", "i", "I"}, "ı"},
    {"back to the first room's texts", {"Вперёд", "ВПЕРЁД", "Назад", "назад"}, "вПеРёД"},
};

class CaptionMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<RoomRow> rows;
        for (const Actions& room : kRooms) {
            RoomRow row;
            for (int n = 1; n <= 4; ++n)
                row.choice(n, QString::fromUtf8(room.captions[size_t(n - 1)]),
                           QStringLiteral("msg d%1").arg(n));
            row.thing = QString::fromUtf8(room.thing);
            row.dthing = QStringLiteral("msg dthing");
            rows.push_back(row);
        }
        dir.createQuest(insertRooms(rows));
    }

    TempQuestDir dir;
};

} // namespace

TEST_F(CaptionMatch, TheCheckNamesTheActionsThatThePlayerNeverRuns)
{
    // What the check says: the fields whose script never runs, room by room.
    std::set<std::pair<int, QString>> neverRun;
    for (const Finding& finding : checkQuest(readQuest(dir.filePath()))) {
        if (finding.code == u"V013" || finding.code == u"V014")
            neverRun.insert({finding.room, finding.field});
    }

    GameFixture f;
    f.game.StartGame();
    for (int room = 1; room <= int(std::size(kRooms)); ++room) {
        const Actions& actions = kRooms[size_t(room - 1)];
        f.game.GoToRoom(static_cast<qint16>(room));
        for (int source = 0; source <= 4; ++source) {
            const QString field =
                source == 0 ? QStringLiteral("thing") : QStringLiteral("q%1").arg(source);
            const QString text = QString::fromUtf8(
                source == 0 ? actions.thing : actions.captions[size_t(source - 1)]);
            f.view.messages.clear();
            f.view.SetActionText(text);
            f.game.SubmitAction();
            ASSERT_EQ(f.view.messages.size(), 1) << actions.name << ", " << field.toStdString();
            const QString own =
                source == 0 ? QStringLiteral("dthing") : QStringLiteral("d%1").arg(source);
            const bool runsItsOwn = f.view.messages.first() == own;
            EXPECT_EQ(runsItsOwn, neverRun.count({room, field}) == 0)
                << actions.name << ", " << field.toStdString() << " «" << text.toStdString()
                << "»: the player ran " << f.view.messages.first().toStdString();
        }
    }
}
