// Thousands of random edits to real quests through the server, as an editor sends them: every
// request is answered, nothing crashes, and once each edit settles the published diagnostics
// are those of the whole text read and checked by the library (readText, checkQuest).
#include "check.h"
#include "partreading.h"
#include "placedfinding.h"
#include "questanalysis.h"
#include "serverharness.h"
#include "textform.h"
#include "textformreader.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

using virn::textform::TextSpan;

QByteArray fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The protocol's position of byte `offset`, counted here apart from the server's own index.
QJsonObject position(const QByteArray& text, qsizetype offset)
{
    // lastIndexOf from -1 would search from the end.
    const qsizetype lineStart = offset > 0 ? text.lastIndexOf('\n', offset - 1) + 1 : 0;
    return {{QStringLiteral("line"), int(text.left(offset).count('\n'))},
            {QStringLiteral("character"),
             int(QString::fromUtf8(text.mid(lineStart, offset - lineStart)).size())}};
}

QJsonObject range(const QByteArray& text, TextSpan span)
{
    return {{QStringLiteral("start"), position(text, span.begin)},
            {QStringLiteral("end"), position(text, span.end)}};
}

// Each diagnostic as "range severity code message", in the order the server sends them.
QStringList expectedDiagnostics(const QByteArray& text)
{
    const virn::textform::ReadText read = virn::textform::readText(text);
    QStringList lines;
    auto add = [&](TextSpan span, int severity, const QString& code, const QString& message) {
        lines << QString::fromUtf8(
                     QJsonDocument(range(text, span)).toJson(QJsonDocument::Compact)) +
                     QStringLiteral(" %1 %2 %3").arg(severity).arg(code, message);
    };
    for (const auto& error : read.errors)
        add(error.span, 1, QString(), error.message);
    for (const auto& placed :
         virn::document::placeFindings(read, virn::authoring::checkQuest(read.quest))) {
        add(placed.span, int(placed.finding.severity) + 1, placed.finding.code,
            placed.finding.message);
    }
    return lines;
}

QStringList published(const QJsonArray& diagnostics)
{
    QStringList lines;
    for (const QJsonValue d : diagnostics) {
        lines << QString::fromUtf8(QJsonDocument(d[QLatin1String("range")].toObject())
                                       .toJson(QJsonDocument::Compact)) +
                     QStringLiteral(" %1 %2 %3")
                         .arg(d[QLatin1String("severity")].toInt())
                         .arg(d[QLatin1String("code")].toString(),
                              d[QLatin1String("message")].toString());
    }
    return lines;
}

std::vector<std::string> lines(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& line : list)
        result.push_back(line.toStdString());
    return result;
}

std::string difference(const QStringList& a, const QStringList& b)
{
    std::string lines;
    for (const QString& line : a) {
        if (!b.contains(line))
            lines += line.toStdString() + '\n';
    }
    return lines;
}

// The start of the UTF-8 character at or before `offset`.
qsizetype characterStart(const QByteArray& text, qsizetype offset)
{
    while (offset > 0 && offset < text.size() && (uchar(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

// One random edit of `text`: the bytes [from, to) become `inserted`.
struct Edit
{
    qsizetype from = 0;
    qsizetype to = 0;
    QByteArray inserted;
};

Edit randomEdit(const QByteArray& text, std::mt19937& random)
{
    static const QList<QByteArray> pieces = {" ",    "\n",    "%", ";",  "\"",          ":",  "- ",
                                             "1",    "99",    "ж", "😀",  "'",           "|",  "#",
                                             "end ", "rand ", ",", "\t", "  d1: % 2\n", "non"};
    auto pick = [&](qsizetype below) {
        return below <= 0
                   ? qsizetype(0)
                   : qsizetype(std::uniform_int_distribution<qsizetype>(0, below - 1)(random));
    };
    const qsizetype at = characterStart(text, pick(text.size() + 1));
    const qsizetype lineStart = at > 0 ? text.lastIndexOf('\n', at - 1) + 1 : 0;
    qsizetype lineEnd = text.indexOf('\n', at);
    lineEnd = lineEnd < 0 ? text.size() : lineEnd + 1;
    const std::vector<TextSpan> entries = virn::textform::roomEntries(text);
    switch (pick(6)) {
    case 0:
        return {at, at, pieces[pick(pieces.size())]};
    case 1: {
        const qsizetype end = characterStart(text, std::min(text.size(), at + 1 + pick(3)));
        return {at, std::max(at, end), {}};
    }
    case 2: // a copy of a line, before this one
        return {lineStart, lineStart, text.mid(lineStart, lineEnd - lineStart)};
    case 3:
        return {lineStart, lineEnd, {}};
    case 4: // a copy of a room, before another
        if (!entries.empty()) {
            const TextSpan from = entries[size_t(pick(qsizetype(entries.size())))];
            const TextSpan to = entries[size_t(pick(qsizetype(entries.size())))];
            return {to.begin, to.begin, text.mid(from.begin, from.size())};
        }
        return {at, at, "\n"};
    default: // a room deleted
        if (!entries.empty()) {
            const TextSpan room = entries[size_t(pick(qsizetype(entries.size())))];
            return {room.begin, room.end, {}};
        }
        return {at, at, "- ID: 1\n"};
    }
}

void editAtRandom(const QByteArray& original, int edits, unsigned seed)
{
    ServerHarness server;
    const QString uri = QStringLiteral("file:///tmp/quest.yaml");
    QByteArray text = original;
    server.open(uri, text);
    ASSERT_EQ(lines(published(*server.diagnostics(uri))), lines(expectedDiagnostics(text)));
    std::mt19937 random(seed);
    for (int n = 0; n < edits; ++n) {
        // A few edits in a row before the diagnostics settle, as a typist makes them.
        const int burst = 1 + int(random() % 3);
        for (int k = 0; k < burst; ++k) {
            const Edit edit = randomEdit(text, random);
            const QJsonObject change{{QStringLiteral("range"), range(text, {edit.from, edit.to})},
                                     {QStringLiteral("text"), QString::fromUtf8(edit.inserted)}};
            text.replace(edit.from, edit.to - edit.from, edit.inserted);
            server.notify(
                QStringLiteral("textDocument/didChange"),
                {{QStringLiteral("textDocument"),
                  QJsonObject{{QStringLiteral("uri"), uri}, {QStringLiteral("version"), n + 2}}},
                 {QStringLiteral("contentChanges"), QJsonArray{change}}});
            // Any request is answered, whatever the text now is.
            const qsizetype at =
                characterStart(text, qsizetype(random() % quint32(text.size() + 1)));
            const QJsonObject params{
                {QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri}}},
                {QStringLiteral("position"), position(text, at)}};
            for (const char* method :
                 {"textDocument/hover", "textDocument/definition", "textDocument/completion"}) {
                const QJsonObject answer = server.request(QString::fromUtf8(method), params);
                ASSERT_TRUE(answer.contains(QStringLiteral("result")))
                    << method << " after edit " << n << ": "
                    << QJsonDocument(answer).toJson().toStdString();
            }
        }
        const auto diagnostics = server.diagnostics(uri);
        ASSERT_TRUE(diagnostics) << "edit " << n;
        const QStringList got = published(*diagnostics);
        const QStringList expected = expectedDiagnostics(text);
        ASSERT_TRUE(got == expected)
            << "only published:\n"
            << difference(got, expected) << "only expected:\n"
            << difference(expected, got) << "edit " << n << ", seed " << seed << ", text:\n"
            << text.toStdString();
    }
}

} // namespace

TEST(RandomEdits, DiagnosticsEqualTheWholeCheckAfterEveryEdit)
{
    editAtRandom(fileText(QStringLiteral(VIRN_DEMO_TEXT)), 1500, 1);
    editAtRandom(fileText(QStringLiteral(VIRN_LSP_FIXTURES "/client.yaml")), 500, 2);
}

TEST(RandomEdits, OnAQuestOfEveryKindOfStatement)
{
    editAtRandom(fileText(QStringLiteral(VIRN_LSP_FIXTURES "/faults.yaml")), 1000, 3);
}

// A line typed between two entries belongs to neither, yet the whole text reads it: the
// diagnostics after it are those of the whole text (a damage here), and a comment there is none.
TEST(RandomEdits, ALineBetweenEntriesIsReadAsTheWholeTextReadsIt)
{
    const QByteArray text = "- ID: 1\n  capt: А\n  d1: \"% 2\"\n- ID: 2\n  capt: Б\n";
    const qsizetype second = text.indexOf("- ID: 2");
    for (const QByteArray& inserted : {QByteArray("foo\n"), QByteArray("# заметка\n")}) {
        ServerHarness server;
        const QString uri = QStringLiteral("file:///tmp/quest.yaml");
        server.open(uri, text);
        ASSERT_TRUE(server.diagnostics(uri));
        server.notify(
            QStringLiteral("textDocument/didChange"),
            {{QStringLiteral("textDocument"),
              QJsonObject{{QStringLiteral("uri"), uri}, {QStringLiteral("version"), 2}}},
             {QStringLiteral("contentChanges"),
              QJsonArray{QJsonObject{{QStringLiteral("range"), range(text, {second, second})},
                                     {QStringLiteral("text"), QString::fromUtf8(inserted)}}}}});
        QByteArray edited = text;
        edited.insert(second, inserted);
        const auto diagnostics = server.diagnostics(uri);
        ASSERT_TRUE(diagnostics);
        EXPECT_EQ(lines(published(*diagnostics)), lines(expectedDiagnostics(edited)))
            << inserted.toStdString();
    }
}

// Each room, its places and findings and every text error as one line, for comparing two readings.
QStringList readingLines(const virn::textform::ReadText& read,
                         const std::vector<virn::document::PlacedFinding>& findings)
{
    QStringList lines;
    auto span = [](TextSpan s) { return QStringLiteral("[%1,%2)").arg(s.begin).arg(s.end); };
    for (size_t r = 0; r < read.quest.rooms.size(); ++r) {
        const virn::Room& room = read.quest.rooms[r];
        const virn::textform::RoomPlace& place = read.places[r];
        QString line = QStringLiteral("%1 %2 %3 %4")
                           .arg(room.number)
                           .arg(room.idText(), span(place.entry), span(place.id));
        for (const auto* field : room.fields())
            line += u' ' + field->value_or(QStringLiteral("~"));
        for (const virn::textform::FieldPlace& field : place.fields) {
            line += QStringLiteral(" %1%2%3")
                        .arg(field.present)
                        .arg(span(field.key), span(field.value));
            for (const TextSpan statement : field.statements)
                line += span(statement);
        }
        lines << line;
    }
    for (const auto& error : read.errors)
        lines << span(error.span) + error.message;
    for (const auto& placed : findings)
        lines << span(placed.span) + placed.finding.code + placed.finding.message;
    return lines;
}

// A large text is read in parts on threads where that equals the whole reading: on texts edited
// at random (broken, healed, rooms added, IDs out of order), the analysis read in parts of two
// rooms equals readText and checkQuest of the whole text.
TEST(PartReading, EqualsTheWholeReadingOfTextsEditedAtRandom)
{
    const QByteArray demo = fileText(QStringLiteral(VIRN_DEMO_TEXT));
    // The unedited demo is read in parts: the comparison below is not of two whole readings.
    ASSERT_TRUE(virn::lsp::readInParts(demo, virn::textform::roomEntries(demo), 2));
    int inParts = 0;
    for (const auto& [original, seed] :
         {std::pair{demo, 4u}, {fileText(QStringLiteral(VIRN_LSP_FIXTURES "/faults.yaml")), 5u}}) {
        std::mt19937 random(seed);
        for (int n = 0; n < 300; ++n) {
            // One to three edits of the original text.
            QByteArray text = original;
            for (int k = int(random() % 3); k >= 0; --k) {
                const Edit edit = randomEdit(text, random);
                text.replace(edit.from, edit.to - edit.from, edit.inserted);
            }
            virn::lsp::QuestAnalysis analysis(2);
            analysis.reset(text);
            const virn::textform::ReadText whole = virn::textform::readText(text);
            const QStringList expected = readingLines(
                whole,
                virn::document::placeFindings(whole, virn::authoring::checkQuest(whole.quest)));
            ASSERT_EQ(lines(readingLines(analysis.read(), analysis.findings())), lines(expected))
                << "edit " << n << ", seed " << seed << ", text:\n"
                << text.toStdString();
            inParts += virn::lsp::readInParts(text, virn::textform::roomEntries(text), 2) ? 1 : 0;
        }
    }
    // Most edits leave a text that reads in parts, some one that must be read whole.
    EXPECT_GT(inParts, 100);
    EXPECT_LT(inParts, 600);
}

// The server keeps each completion list it sent until the text changes: a kept answer carries
// the id of the request it answers and follows an edit of a title.
TEST(ServerCompletion, FollowsTheTextAndAnswersEachRequestsId)
{
    ServerHarness server;
    const QString uri = QStringLiteral("file:///tmp/quest.yaml");
    const QByteArray text = "- ID: 1\n  capt: Начало\n  d1: \"% \"\n"
                            "- ID: 2\n  capt: Поляна\n";
    server.open(uri, text);
    const QJsonObject params{
        {QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri}}},
        {QStringLiteral("position"), position(text, text.indexOf("% ") + 2)}};
    auto offered = [&](const QJsonValue& id) {
        const QJsonObject answer =
            server.request(QStringLiteral("textDocument/completion"), params, id);
        QStringList items;
        for (const QJsonValue item :
             answer[QLatin1String("result")][QLatin1String("items")].toArray())
            items << item[QLatin1String("label")].toString() + u' ' +
                         item[QLatin1String("detail")].toString();
        return items;
    };
    const QStringList first{QStringLiteral("1 Начало"), QStringLiteral("2 Поляна")};
    EXPECT_EQ(offered(QStringLiteral("первый")), first);
    EXPECT_EQ(offered(7), first);
    EXPECT_EQ(offered(QStringLiteral("a\"b")), first);
    const qsizetype title = text.indexOf("Поляна");
    server.notify(
        QStringLiteral("textDocument/didChange"),
        {{QStringLiteral("textDocument"),
          QJsonObject{{QStringLiteral("uri"), uri}, {QStringLiteral("version"), 2}}},
         {QStringLiteral("contentChanges"),
          QJsonArray{QJsonObject{
              {QStringLiteral("range"), range(text, {title, title + qsizetype(qstrlen("Поляна"))})},
              {QStringLiteral("text"), QStringLiteral("Опушка")}}}}});
    EXPECT_EQ(offered(8), QStringList({QStringLiteral("1 Начало"), QStringLiteral("2 Опушка")}));
}

// A room edit that would change what a script does is made only when the author answers
// «Всё равно»; one that force cannot make is only told.
TEST(ServerRoomEdits, AskBeforeAnEditThatChangesAScript)
{
    ServerHarness server;
    const QString uri = QStringLiteral("file:///tmp/quest.yaml");
    const QByteArray text = "- ID: 1\n  capt: Начало\n  d1: \"% 2\"\n  d2: rndm 2\n"
                            "- ID: 2\n  capt: Поляна\n";
    server.open(uri, text);
    auto sentMethod = [&](const char* method) -> std::optional<QJsonObject> {
        for (auto it = server.sent().begin(); it != server.sent().end(); ++it) {
            if (it->value(QStringLiteral("method")) == QString::fromUtf8(method)) {
                const QJsonObject found = *it;
                server.sent().erase(it);
                return found;
            }
        }
        return std::nullopt;
    };
    auto execute = [&](const char* command, int room) {
        server.request(QStringLiteral("workspace/executeCommand"),
                       {{QStringLiteral("command"), QString::fromUtf8(command)},
                        {QStringLiteral("arguments"), QJsonArray{uri, room, 1}}});
    };
    struct Case
    {
        const char* name;
        const char* command;
        int room;
    };
    // Room 1's script leads to room 2 and shows room 1 or 2 at random: deleting room 2 or
    // moving it to place 1 changes what the script does.
    for (const Case& c : {Case{"delete", "virn.deleteRoom", 2}, Case{"move", "virn.moveRoom", 2}}) {
        execute(c.command, c.room);
        const auto question = sentMethod("window/showMessageRequest");
        ASSERT_TRUE(question) << c.name;
        EXPECT_EQ(question->value(QStringLiteral(
                      "params"))[QLatin1String("actions")][0][QLatin1String("title")],
                  QStringLiteral("Всё равно"))
            << c.name;
        EXPECT_FALSE(sentMethod("workspace/applyEdit")) << c.name;
        server.send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                     {QStringLiteral("id"), question->value(QStringLiteral("id"))},
                     {QStringLiteral("result"),
                      QJsonObject{{QStringLiteral("title"), QStringLiteral("Всё равно")}}}});
        EXPECT_TRUE(sentMethod("workspace/applyEdit")) << c.name;
    }
    // No room 5: force would not help, so nothing is asked.
    server.sent().clear();
    execute("virn.deleteRoom", 5);
    EXPECT_FALSE(sentMethod("window/showMessageRequest"));
    const auto told = sentMethod("window/showMessage");
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->value(QStringLiteral("params"))[QLatin1String("message")].toString().contains(
        QStringLiteral("нет комнаты 5")));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
