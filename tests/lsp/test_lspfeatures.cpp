// What the server answers, below the protocol: a quest text with a cursor (‸) or marked
// spans (⟦…⟧), and the expected answer.
#include "completion.h"
#include "hovertext.h"
#include "inlayhints.h"
#include "opendocument.h"
#include "outline.h"
#include "questanalysis.h"
#include "statementtarget.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace virn::lsp;

namespace {

// A room entry of the text form with its scripts d1 and d2.
QByteArray room(int id, const char* caption, const char* d1, const char* d2 = "")
{
    // QString::arg with several arguments fills %2, %3 and %4 in one pass, so text inside a
    // caption or script is not substituted again. %2 fills both capt and hist. Each entry is 13
    // lines, ends with a newline and starts with "- ", so entries join into one YAML list.
    return QStringLiteral(
               "- ID: %1\n  capt: %2\n  hist: История «%2» начинается здесь.\n"
               "  q1: Первый\n  q2: Второй\n  q3: non\n  q4: non\n"
               "  d1: %3\n  d2: %4\n  d3: \"\"\n  d4: \"\"\n  thing: non\n  dthing: \"\"\n")
        .arg(id)
        .arg(QString::fromUtf8(caption), QString::fromUtf8(d1), QString::fromUtf8(d2))
        .toUtf8();
}

// A text with its markers taken out: the cursor's offset and the marked spans.
struct Marked
{
    // The text with every marker taken out; this is what gets analysed.
    QByteArray text;
    // Stays -1 when the text has no ‸.
    qsizetype cursor = -1;
    // One span per ⟦, in the order they open. The end is filled in by the matching ⟧.
    std::vector<TextSpan> spans;
};

// Works on bytes: each marker is a multi-byte UTF-8 sequence matched as a whole, and positions
// count bytes of the cleaned text. Example: "a‸⟦bc⟧" gives text "abc", cursor 1 and span {1, 3}.
Marked unmark(const QByteArray& marked)
{
    Marked result;
    const QByteArray cursor = "‸", open = "⟦", close = "⟧";
    for (qsizetype i = 0; i < marked.size();) {
        const QByteArrayView rest = QByteArrayView(marked).sliced(i);
        if (rest.startsWith(cursor)) {
            result.cursor = result.text.size();
            i += cursor.size();
        } else if (rest.startsWith(open)) {
            result.spans.push_back({result.text.size(), -1});
            i += open.size();
        } else if (rest.startsWith(close)) {
            result.spans.back().end = result.text.size();
            i += close.size();
        } else {
            // Any other byte is copied as it is; a Cyrillic letter is copied one byte per turn.
            result.text += marked[i++];
        }
    }
    return result;
}

struct Analysed
{
    // Builds the open document and the analysis from the same text, under a fixed URI at version
    // 1, so features that need both see the same text.
    explicit Analysed(const QByteArray& text) : document(QStringLiteral("file:///q.yaml"), text, 1)
    {
        analysis.reset(text);
    }
    OpenDocument document;
    QuestAnalysis analysis;
};

} // namespace

// hoverAt is given the byte offset of ‸; each expected part must appear somewhere in the hover
// text.
TEST(LspFeatures, HoverTellsWhereAReferenceLeadsAndWhoLeadsToARoom)
{
    // In the two entry cases, .mid(3) drops "- I" and .mid(7) drops "- ID: 2" from room 2's text.
    // The cursor then lands inside the ID key, or right after the ID's number.
    const struct
    {
        const char* name;
        QByteArray text;
        std::vector<const char*> says; // empty: no hover
    } cases[] = {
        {"on % N",
         room(1, "Начало", "\"% 2‸\"") + room(2, "Поляна", "\"% 1\""),
         {"Комната 2 (ID 2): «Поляна»", "История «Поляна» начинается здесь."}},
        {"on end N",
         room(1, "Начало", "end ‸2") + room(2, "Поляна", "\"% 1\""),
         {"Комната 2 (ID 2): «Поляна»", "концовка"}},
        {"on the second alternative of rand",
         room(1, "Начало", "rand \"% 1,% ‸2\"") + room(2, "Поляна", "\"% 1\""),
         {"Комната 2 (ID 2): «Поляна»"}},
        {"on rndm",
         room(1, "Начало", "rn‸dm 1") + room(2, "Поляна", "\"% 1\""),
         {"комната 1 или комната 2", "«Начало»", "«Поляна»"}},
        {"on a room that is not there",
         room(1, "Начало", "\"% 9‸9\""),
         {"Комнаты 99 нет: в квесте 1 комната."}},
        {"on a room's entry",
         room(1, "Начало", "\"% 2\"", "\"% 2\"") + "- I‸" + room(2, "Поляна", "\"% 1\"").mid(3),
         {"Комната 2 (ID 2): «Поляна»", "Сюда ведут: 2 оператора.", "Достижима из комнаты 1."}},
        {"on an unreachable room",
         room(1, "Начало", "\"% 1\"") + "- ID: 2‸" + room(2, "Поляна", "\"% 1\"").mid(7),
         {"Сюда ведут: 0 операторов.", "Недостижима из комнаты 1.", "V020"}},
        {"on a message", room(1, "Начало", "msg При‸вет"), {}},
    };
    for (const auto& c : cases) {
        const Marked marked = unmark(c.text);
        const Analysed analysed(marked.text);
        const auto hover = hoverAt(marked.text, analysed.analysis, marked.cursor);
        // A hover must exist exactly when parts are expected. ASSERT stops the test before hover->
        // would be used on a mismatch.
        ASSERT_EQ(hover.has_value(), !c.says.empty()) << c.name;
        for (const char* part : c.says)
            EXPECT_TRUE(hover->text.contains(QString::fromUtf8(part)))
                << c.name << ": " << hover->text.toStdString();
    }
}

// referencesTo yields the statements leading to room `target`. Their number spans must equal the
// ⟦⟧ spans, in text order.
TEST(LspFeatures, ReferencesAreTheStatementsTheCheckSeesLeadingToTheRoom)
{
    const struct
    {
        const char* name;
        QByteArray text;
        int target;
    } cases[] = {
        {"every kind of statement",
         room(1, "А", "\"% ⟦2⟧\"", "rand \"msg x,% ⟦2⟧\"") + room(2, "Б", "end ⟦2⟧", "\"% 1\""), 2},
        {"a later move wins over an earlier one",
         room(1, "А", "\"% 2; % ⟦3⟧\"") + room(2, "Б", "\"% 1\"") + room(3, "В", "\"% 1\""), 3},
        {"rndm leads to rooms 1 and 2", room(1, "А", "⟦rndm 5⟧") + room(2, "Б", "\"% 1\""), 2},
        {"no statement leads there",
         room(1, "А", "\"% 1\"") + room(2, "Б", "\"% 1\"").replace("q2: Второй", "q2: non"), 2},
    };
    for (const auto& c : cases) {
        const Marked marked = unmark(c.text);
        const Analysed analysed(marked.text);
        std::vector<TextSpan> found;
        for (const RoomReference& r : referencesTo(marked.text, analysed.analysis, c.target))
            found.push_back(r.number);
        EXPECT_EQ(found, marked.spans) << c.name;
    }
}

// completionAt answers with a completion list in JSON; only the item labels, in their order, are
// compared.
TEST(LspFeatures, CompletionOffersRoomsAfterAMoveAndCommandsAtAStatementsStart)
{
    // Rooms 2 and 3 follow room 1 in every case, so a room list offers 1, 2 and 3.
    const QByteArray rooms = room(2, "Поляна", "\"% 1\"") + room(3, "Река", "\"% 1\"");
    const struct
    {
        const char* name;
        QByteArray text;
        QStringList labels;
    } cases[] = {
        {"after % ", room(1, "Начало", "\"% ‸\"") + rooms, {"1", "2", "3"}},
        {"after end and a digit", room(1, "Начало", "end 2‸") + rooms, {"2"}},
        {"in the second alternative of rand",
         room(1, "Начало", "rand \"% 1,% ‸\"") + rooms,
         {"1", "2", "3"}},
        {"at a script's start",
         room(1, "Начало", "‸") + rooms,
         {"%", "msg", "end", "rand", "rndm"}},
        {"after a semicolon",
         room(1, "Начало", "msg А; r‸") + rooms,
         {"%", "msg", "end", "rand", "rndm"}},
        {"after more digits than a room number has",
         room(1, "Начало", "\"% 123456789012345678901‸\"") + rooms,
         {}},
        {"inside a message", room(1, "Начало", "msg При‸вет") + rooms, {}},
        {"in a caption", room(1, "Нач‸ало", "\"% 1\"") + rooms, {}},
    };
    for (const auto& c : cases) {
        const Marked marked = unmark(c.text);
        const Analysed analysed(marked.text);
        QStringList labels;
        const QJsonObject list = completionAt(analysed.document, analysed.analysis, marked.cursor);
        for (const QJsonValue item : list[QLatin1String("items")].toArray())
            labels << item[QLatin1String("label")].toString();
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

// 250 rooms are more than one answer may hold.
TEST(LspFeatures, ManyRoomsAreOfferedAFewAtATime)
{
    QByteArray text;
    for (int id = 1; id <= 250; ++id)
        text += room(id, "Комната", "\"% 1\"");
    const Analysed analysed(text);
    // Just after "% " of room 1's "% 1", before the digit: nothing is typed, so every room is a
    // candidate.
    const qsizetype cursor = text.indexOf("% 1") + 2;
    const QJsonObject all = completionAt(analysed.document, analysed.analysis, cursor);
    // isIncomplete tells the client that the list was cut and must be asked for again as typing
    // goes on.
    EXPECT_TRUE(all[QLatin1String("isIncomplete")].toBool());
    EXPECT_EQ(all[QLatin1String("items")].toArray().size(), kMostRoomItems);
    // "% 1" typed: the rooms whose number starts with 1 in order: 1, 10..19, then 100..108.
    const QJsonObject ones = completionAt(analysed.document, analysed.analysis, cursor + 1);
    EXPECT_EQ(ones[QLatin1String("items")].toArray().first()[QLatin1String("label")],
              QStringLiteral("1"));
    EXPECT_EQ(ones[QLatin1String("items")].toArray().last()[QLatin1String("label")],
              QStringLiteral("108"));
}

// Two rooms: room 1 moves to 2 and has rndm 1, and room 2 moves to 1.
TEST(LspFeatures, OutlineFoldsAndHintsFollowTheRooms)
{
    const QByteArray text = room(1, "Начало", "\"% 2\"", "rndm 1") + room(2, "Поляна", "\"% 1\"");
    const Analysed analysed(text);
    // One symbol per room, named "number. caption". Room 1's first child is named after its first
    // choice, q1.
    const QJsonArray symbols = documentSymbols(analysed.document, analysed.analysis);
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols[1][QLatin1String("name")], QStringLiteral("2. Поляна"));
    EXPECT_EQ(symbols[0][QLatin1String("children")][0][QLatin1String("name")],
              QStringLiteral("1. Первый"));
    const QJsonArray folds = foldingRanges(analysed.document, analysed.analysis);
    ASSERT_EQ(folds.size(), 2);
    EXPECT_EQ(folds[1][QLatin1String("startLine")], 13);
    EXPECT_EQ(folds[1][QLatin1String("endLine")], 25);
    QStringList hints;
    // The range is the whole text in byte offsets, so every script gets its hint.
    for (const QJsonValue hint :
         inlayHints(analysed.document, analysed.analysis, {0, qsizetype(text.size())}))
        hints << hint[QLatin1String("label")].toString();
    // In order: room 1's "% 2", then its "rndm 1" (rooms 1 and 2), then room 2's "% 1".
    EXPECT_EQ(hints, QStringList({QStringLiteral("→ Поляна"), QStringLiteral("→ Начало | Поляна"),
                                  QStringLiteral("→ Начало")}));
}
