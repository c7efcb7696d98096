// The real `virnquest lsp` over its standard input and output: the answers to faulty and
// early messages, the lifecycle's exit status, and the features that the editor clients of the
// other tests do not ask for (completion, inlay hints, references, code actions and the edits
// they make).
#include "serverprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

const QString kUri = QStringLiteral("file:///tmp/client.yaml");

// Later tests address lines of this fixture by number (8, 9, 14, 15), so edits to client.yaml must
// keep those positions in step.
QString fixture()
{
    QFile file(QStringLiteral(VIRN_LSP_FIXTURES "/client.yaml"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Runs the protocol's start in its required order: the "initialize" request, its answer, then the
// "initialized" notification. It passes settleMs 0 as an initialization option.
void initialize(ServerProcess& server, const QJsonObject& capabilities = {})
{
    const int id = server.request(
        QStringLiteral("initialize"),
        {{QStringLiteral("capabilities"), capabilities},
         {QStringLiteral("initializationOptions"), QJsonObject{{QStringLiteral("settleMs"), 0}}}});
    ASSERT_TRUE(server.answer(id));
    server.notify(QStringLiteral("initialized"), {});
}

// Shared by open() and by the hand-framed didOpen in the shutdown test, so both send the same text
// as version 1 under kUri.
QJsonObject openParams(const QString& text)
{
    return {{QStringLiteral("textDocument"),
             QJsonObject{{QStringLiteral("uri"), kUri},
                         {QStringLiteral("languageId"), QStringLiteral("yaml")},
                         {QStringLiteral("version"), 1},
                         {QStringLiteral("text"), text}}}};
}

void open(ServerProcess& server, const QString& text)
{
    server.notify(QStringLiteral("textDocument/didOpen"), openParams(text));
}

// Positions are zero-based, and characters are counted in UTF-16 units, as the inlay-hint check
// below relies on.
QJsonObject at(int line, int character)
{
    return {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), kUri}}},
            {QStringLiteral("position"), QJsonObject{{QStringLiteral("line"), line},
                                                     {QStringLiteral("character"), character}}}};
}

// Gives 0 both when no answer came and when the answer has no "error", since an absent JSON value
// converts to 0. An answer of {"result":null} therefore also gives 0.
int errorCode(const std::optional<QJsonObject>& answer)
{
    return answer ? (*answer)[QStringLiteral("error")][QStringLiteral("code")].toInt() : 0;
}

// QByteArray::size() counts bytes, which is what Content-Length must carry for non-ASCII bodies.
QByteArray framed(const QByteArray& body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(LspStdio, AnswersFaultyAndEarlyMessagesWithTheProtocolsErrors)
{
    ServerProcess server;
    // Before initialize: a request is refused, a notification dropped.
    open(server, fixture());
    // The didOpen sent above is a notification before initialize and draws no answer. The hover
    // request is refused with -32002, the protocol's "server not initialized".
    EXPECT_EQ(
        errorCode(server.answer(server.request(QStringLiteral("textDocument/hover"), at(0, 0)))),
        -32002);
    // Each case is written as raw bytes. -32700 is the JSON-RPC parse error for an unreadable
    // header or body, and -32600 is the invalid-request error for well-formed JSON that is not a
    // valid request or is too large.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int code;
    } faults[] = {
        {"header without a length", "Content-Type: x\r\n\r\n", -32700},
        {"body not JSON", framed("{\"jsonrpc\": "), -32700},
        {"body not an object", framed("[1, 2]"), -32600},
        {"no method", framed(R"({"jsonrpc":"2.0","id":"x"})"), -32600},
        {"not JSON-RPC 2.0", framed(R"({"jsonrpc":"1.0","id":3,"method":"shutdown"})"), -32600},
        {"oversized message", "Content-Length: 999999999999\r\n\r\n", -32600},
    };
    // The predicate skips any message without "error", so each fault is matched to the next error
    // answer. The last case sends a length with no body after it.
    for (const auto& fault : faults) {
        server.writeRaw(fault.bytes);
        const auto answer =
            server.next([](const QJsonObject& m) { return m.contains(QStringLiteral("error")); });
        EXPECT_EQ(errorCode(answer), fault.code) << fault.name;
    }
}

TEST(LspStdio, ShutdownThenExitEndsWithZeroAndExitAloneWithOne)
{
    {
        ServerProcess server;
        // The oversized message of the test before left its body unread; this server starts
        // afresh. An unknown method is answered, the server goes on.
        initialize(server);
        // -32601 is "method not found". The server must answer it and keep running, or the
        // shutdown below would get no answer.
        EXPECT_EQ(errorCode(server.answer(server.request(QStringLiteral("virn/nothing"), {}))),
                  -32601);
        const auto shutdown = server.answer(server.request(QStringLiteral("shutdown"), {}));
        ASSERT_TRUE(shutdown);
        // The answer to "shutdown" carries a null result, not an error.
        EXPECT_TRUE((*shutdown)[QStringLiteral("result")].isNull());
        // After "shutdown", any further request is refused with -32600.
        EXPECT_EQ(errorCode(server.answer(
                      server.request(QStringLiteral("textDocument/hover"), at(0, 0)))),
                  -32600);
        server.notify(QStringLiteral("exit"), {});
        // "exit" after "shutdown" ends the process with status 0.
        EXPECT_EQ(server.exitStatus(), 0);
    }
    {
        ServerProcess server;
        initialize(server);
        // "exit" without a preceding "shutdown" ends with status 1.
        server.notify(QStringLiteral("exit"), {});
        EXPECT_EQ(server.exitStatus(), 1);
    }
    {
        ServerProcess server;
        initialize(server);
        // Closing the input stream without "shutdown" also counts as an unclean end, giving status
        // 1.
        server.closeInput();
        EXPECT_EQ(server.exitStatus(), 1);
    }
    {
        // A text opened just before "shutdown" is not analysed after it, and a client that
        // closes the stream instead of sending "exit" still sees the server end with 0.
        ServerProcess server;
        initialize(server);
        // Both in one read, so that the text is still settling when "shutdown" comes.
        const int shutdown = 100;
        const auto body = [](const QJsonObject& message) {
            return framed(QJsonDocument(message).toJson(QJsonDocument::Compact));
        };
        // Both frames are concatenated into a single write, so the server receives the didOpen and
        // the shutdown together, before its analysis of the text can finish.
        server.writeRaw(body({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                              {QStringLiteral("method"), QStringLiteral("textDocument/didOpen")},
                              {QStringLiteral("params"), openParams(fixture())}}) +
                        body({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                              {QStringLiteral("id"), shutdown},
                              {QStringLiteral("method"), QStringLiteral("shutdown")}}));
        // What the server sends, in order, up to the end of its output; the stream closes once
        // the answer to "shutdown" came.
        bool answered = false;
        // Reads every message until the output ends. Messages before the shutdown answer, such as
        // diagnostics, are allowed; any message after it fails the check above. The input is
        // closed only after that answer, which is why the status is 0 rather than 1 as in the
        // block before.
        while (const auto sent = server.next([](const QJsonObject&) { return true; })) {
            EXPECT_FALSE(answered)
                << "after shutdown: " << QJsonDocument(*sent).toJson().constData();
            if (!answered && sent->value(QStringLiteral("id")) == shutdown) {
                answered = true;
                server.closeInput();
            }
        }
        EXPECT_TRUE(answered);
        EXPECT_EQ(server.exitStatus(), 0);
    }
}

TEST(LspStdio, ATextThatIsNoQuestGetsDiagnosticsNotACrash)
{
    ServerProcess server;
    initialize(server);
    // The text is not valid YAML: an unclosed bracket, a tab-indented line and a snowman. It must
    // still yield non-empty diagnostics and a hover answer.
    open(server, QStringLiteral("просто текст: [незакрыто\n\t- ☃"));
    const auto published = server.message(QStringLiteral("textDocument/publishDiagnostics"));
    ASSERT_TRUE(published);
    EXPECT_FALSE(
        (*published)[QStringLiteral("params")][QStringLiteral("diagnostics")].toArray().isEmpty());
    const auto hover =
        server.answer(server.request(QStringLiteral("textDocument/hover"), at(0, 3)));
    ASSERT_TRUE(hover);
    // Only the presence of "result" is checked; it may be null.
    EXPECT_TRUE(hover->contains(QStringLiteral("result")));
}

TEST(LspStdio, CompletionHintsReferencesAndCodeActions)
{
    ServerProcess server;
    initialize(server);
    open(server, fixture());
    ASSERT_TRUE(server.message(QStringLiteral("textDocument/publishDiagnostics")));

    // Completion after "% " in d2 of room 1 (line 9: `  d2: "% 2"`, after "% ").
    const auto completion =
        server.answer(server.request(QStringLiteral("textDocument/completion"), at(9, 9)));
    ASSERT_TRUE(completion);
    QStringList items;
    for (const QJsonValue item :
         (*completion)[QStringLiteral("result")][QStringLiteral("items")].toArray())
        items << item[QLatin1String("label")].toString() + u' ' +
                     item[QLatin1String("detail")].toString();
    EXPECT_EQ(items, QStringList({QStringLiteral("1 Начало"), QStringLiteral("2 Поляна")}));

    // Inlay hints: the caption after each reference of room 1's scripts.
    QJsonObject whole = at(0, 0);
    whole.remove(QStringLiteral("position"));
    whole.insert(
        QStringLiteral("range"),
        QJsonObject{{QStringLiteral("start"),
                     QJsonObject{{QStringLiteral("line"), 0}, {QStringLiteral("character"), 0}}},
                    {QStringLiteral("end"),
                     QJsonObject{{QStringLiteral("line"), 14}, {QStringLiteral("character"), 0}}}});
    const auto hints =
        server.answer(server.request(QStringLiteral("textDocument/inlayHint"), whole));
    ASSERT_TRUE(hints);
    QStringList labels;
    for (const QJsonValue hint : (*hints)[QStringLiteral("result")].toArray())
        labels << QStringLiteral("%1:%2 %3")
                      .arg(hint[QLatin1String("position")][QLatin1String("line")].toInt())
                      .arg(hint[QLatin1String("position")][QLatin1String("character")].toInt())
                      .arg(hint[QLatin1String("label")].toString());
    // `  d1: msg "Ёж 😀 бежит"; % 99`: the emoji counts two units.
    EXPECT_EQ(labels,
              QStringList({QStringLiteral("8:29 → нет комнаты"), QStringLiteral("9:10 → Поляна")}));

    // References to room 2, from its entry: the "% 2" of room 1.
    QJsonObject onRoom2 = at(14, 3);
    onRoom2.insert(QStringLiteral("context"),
                   QJsonObject{{QStringLiteral("includeDeclaration"), false}});
    const auto references =
        server.answer(server.request(QStringLiteral("textDocument/references"), onRoom2));
    ASSERT_TRUE(references);
    const QJsonArray locations = (*references)[QStringLiteral("result")].toArray();
    ASSERT_EQ(locations.size(), 1);
    EXPECT_EQ(
        locations[0][QLatin1String("range")][QLatin1String("start")][QLatin1String("line")].toInt(),
        9);
    EXPECT_EQ(
        locations[0][QLatin1String("range")][QLatin1String("start")][QLatin1String("character")]
            .toInt(),
        9);

    // Code actions on room 2, and the insertion they offer: one edit of the whole document.
    QJsonObject onEntry = whole;
    onEntry.insert(
        QStringLiteral("range"),
        QJsonObject{{QStringLiteral("start"),
                     QJsonObject{{QStringLiteral("line"), 15}, {QStringLiteral("character"), 2}}},
                    {QStringLiteral("end"),
                     QJsonObject{{QStringLiteral("line"), 15}, {QStringLiteral("character"), 2}}}});
    onEntry.insert(QStringLiteral("context"),
                   QJsonObject{{QStringLiteral("diagnostics"), QJsonArray()}});
    const auto actions =
        server.answer(server.request(QStringLiteral("textDocument/codeAction"), onEntry));
    ASSERT_TRUE(actions);
    QStringList titles;
    QJsonObject insert;
    // Keeps the command of the action whose title starts with "Вставить" (insert), to run it
    // below.
    for (const QJsonValue action : (*actions)[QStringLiteral("result")].toArray()) {
        titles << action[QLatin1String("title")].toString();
        if (titles.last().startsWith(QStringLiteral("Вставить")))
            insert = action[QLatin1String("command")].toObject();
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Вставить комнату после 2"),
                                   QStringLiteral("Переместить комнату 2…"),
                                   QStringLiteral("Удалить комнату 2"),
                                   QStringLiteral("Играть с этой комнаты")}));
    // The executeCommand answer is not awaited. The edit arrives as a separate workspace/applyEdit
    // request from the server.
    server.request(QStringLiteral("workspace/executeCommand"),
                   {{QStringLiteral("command"), insert[QStringLiteral("command")]},
                    {QStringLiteral("arguments"), insert[QStringLiteral("arguments")]}});
    const auto apply = server.message(QStringLiteral("workspace/applyEdit"));
    ASSERT_TRUE(apply);
    const QJsonArray edits =
        (*apply)[QStringLiteral("params")][QStringLiteral("edit")][QStringLiteral("changes")][kUri]
            .toArray();
    // The insertion comes as a single edit starting at 0:0. Its text holds three "- ID:" entries:
    // the fixture's two rooms, the ones completion listed above, plus the new one.
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0][QLatin1String("range")][QLatin1String("start")],
              (QJsonObject{{QStringLiteral("line"), 0}, {QStringLiteral("character"), 0}}));
    const QString newText = edits[0][QLatin1String("newText")].toString();
    EXPECT_EQ(newText.count(QStringLiteral("- ID:")), 3) << newText.toStdString();

    // Playing from a room without a running preview says how to start one.
    server.request(QStringLiteral("workspace/executeCommand"),
                   {{QStringLiteral("command"), QStringLiteral("virn.playFromRoom")},
                    {QStringLiteral("arguments"), QJsonArray{2, kUri}}});
    const auto shown = server.message(QStringLiteral("window/showMessage"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE((*shown)[QStringLiteral("params")][QStringLiteral("message")].toString().contains(
        QStringLiteral("virnquest preview --watch /tmp/client.yaml --start 2")));
}

int main(int argc, char** argv)
{
    // The application object exists for the whole run. It is built before InitGoogleTest strips
    // gtest's own flags from argv.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
