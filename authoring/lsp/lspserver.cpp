/*
 * Runs the JSON-RPC side of the language server: receive checks the frame and the JSON,
 * handleMessage sorts the message into a request, a notification or a response, and requests go
 * through the handler tables filled in the constructor. Each open document keeps its text, an
 * analysis, a completion cache and a settle timer. didChange only records the changed span, and
 * the analysis catches up later, either when a request reaches the document through documentOf or
 * when the timer fires and publish sends diagnostics. The state moves from Waiting to Running on
 * initialize and to ShutDown on shutdown, and exit reports 0 only from ShutDown.
 */
#include "lspserver.h"

#include "hovertext.h"
#include "inlayhints.h"
#include "outline.h"
#include "protocoljson.h"
#include "roomactions.h"
#include "statementtarget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <exception>

namespace virn::lsp {

namespace {

QString str(const char* text)
{
    return QString::fromUtf8(text);
}

QJsonObject serverCapabilities()
{
    // positionEncoding "utf-16" matches the UTF-16 units LineIndex counts, and change 2 asks the
    // client for incremental edits, which didChange applies by range.
    const QJsonArray commands{kInsertRoomCommand, kMoveRoomCommand, kDeleteRoomCommand,
                              kPlayFromRoomCommand};
    return {
        {str("positionEncoding"), str("utf-16")},
        {str("textDocumentSync"),
         QJsonObject{{str("openClose"), true}, {str("change"), 2}, {str("save"), false}}},
        {str("hoverProvider"), true},
        {str("definitionProvider"), true},
        {str("referencesProvider"), true},
        {str("documentSymbolProvider"), true},
        {str("foldingRangeProvider"), true},
        {str("completionProvider"),
         QJsonObject{{str("triggerCharacters"), QJsonArray{str(" "), str("%"), str(";")}}}},
        {str("inlayHintProvider"), true},
        {str("codeActionProvider"),
         QJsonObject{{str("codeActionKinds"), QJsonArray{str("quickfix"), str("refactor")}}}},
        {str("executeCommandProvider"), QJsonObject{{str("commands"), commands}}},
    };
}

} // namespace

LspServer::LspServer(Sender send, ExitHandler exit, PreviewLocator preview, QObject* parent)
    : QObject(parent), m_send(std::move(send)), m_exit(std::move(exit)),
      m_preview(std::move(preview))
{
    // Throws RequestError when the document is not open, and handleRequest turns that into an
    // error answer; finding the document also brings its analysis up to date.
    auto located = [this](const QJsonObject& params) -> Document& {
        Document* document = documentOf(params);
        if (!document)
            throw RequestError{errc::kRequestFailed, QStringLiteral("документ не открыт")};
        return *document;
    };
    // Converts the request's protocol position into a byte offset in the current text.
    auto offset = [](Document& document, const QJsonObject& params) {
        return document.text.offsetOf(positionFrom(params[str("position")]));
    };
    m_requests[str("initialize")] = [this](const QJsonObject& p) { return initialize(p); };
    m_requests[str("shutdown")] = [this](const QJsonObject&) {
        m_state = State::ShutDown;
        // Nobody reads diagnostics any more: a text still settling is not analysed, which
        // would only keep "exit" waiting.
        for (const auto& [uri, document] : m_documents)
            document->settle->stop();
        return QJsonValue();
    };
    m_requests[str("textDocument/hover")] = [=](const QJsonObject& p) -> QJsonValue {
        Document& d = located(p);
        const auto hover = hoverAt(d.text.text(), d.analysis, offset(d, p));
        // A null result tells the client there is nothing to show at that place.
        if (!hover)
            return QJsonValue();
        return QJsonObject{{str("contents"), QJsonObject{{str("kind"), str("plaintext")},
                                                         {str("value"), hover->text}}},
                           {str("range"), rangeJson(d.text, hover->span)}};
    };
    m_requests[str("textDocument/definition")] = [=](const QJsonObject& p) -> QJsonValue {
        Document& d = located(p);
        const auto reference = referenceAt(d.text.text(), d.analysis, offset(d, p));
        if (!reference)
            return QJsonValue();
        QJsonArray locations;
        const auto& places = d.analysis.read().places;
        for (const int target : targetsOf(*reference)) {
            // Targets outside the known rooms are skipped, so a reference to a missing room gives
            // an empty array instead of failing.
            if (target >= 1 && size_t(target) <= places.size())
                locations.append(locationJson(d.text, places[size_t(target - 1)].entry));
        }
        return locations;
    };
    m_requests[str("textDocument/references")] = [=](const QJsonObject& p) -> QJsonValue {
        Document& d = located(p);
        const qsizetype at = offset(d, p);
        // On a reference: the room it names; elsewhere in an entry: that room.
        const auto reference = referenceAt(d.text.text(), d.analysis, at);
        const int room = reference ? reference->target : d.analysis.roomAt(at);
        QJsonArray locations;
        for (const RoomReference& r : referencesTo(d.text.text(), d.analysis, room))
            locations.append(locationJson(d.text, r.number));
        // The room's own entry is prepended only for a room in 1..roomCount, so it always comes
        // first in the list.
        if (p[str("context")][str("includeDeclaration")].toBool() && room >= 1 &&
            room <= d.analysis.quest().roomCount())
            locations.prepend(
                locationJson(d.text, d.analysis.read().places[size_t(room - 1)].entry));
        return locations;
    };
    m_requests[str("textDocument/documentSymbol")] = [=](const QJsonObject& p) -> QJsonValue {
        Document& d = located(p);
        return documentSymbols(d.text, d.analysis);
    };
    m_requests[str("textDocument/foldingRange")] = [=](const QJsonObject& p) -> QJsonValue {
        Document& d = located(p);
        return foldingRanges(d.text, d.analysis);
    };
    // Completions sit in the serialised table because listFor gives bytes that respondSerialised
    // sends unchanged.
    m_serialisedRequests[str("textDocument/completion")] = [=](const QJsonObject& p) {
        Document& d = located(p);
        return d.completions.listFor(d.analysis,
                                     completionQueryAt(d.text, d.analysis, offset(d, p)));
    };
    m_requests[str("textDocument/inlayHint")] = [=](const QJsonObject& p) -> QJsonValue {
        Document& d = located(p);
        const QJsonValue range = p[str("range")];
        // The client's range is converted to a byte span of the current text before the hints are
        // built.
        return inlayHints(d.text, d.analysis,
                          {d.text.offsetOf(positionFrom(range[str("start")])),
                           d.text.offsetOf(positionFrom(range[str("end")]))});
    };
    m_requests[str("textDocument/codeAction")] = [=](const QJsonObject& p) -> QJsonValue {
        Document& d = located(p);
        const QJsonValue range = p[str("range")];
        return codeActions(d.text, d.analysis,
                           {d.text.offsetOf(positionFrom(range[str("start")])),
                            d.text.offsetOf(positionFrom(range[str("end")]))});
    };
    m_requests[str("workspace/executeCommand")] = [this](const QJsonObject& p) {
        return executeCommand(p);
    };
}

LspServer::~LspServer() = default;

void LspServer::receive(const Frame& frame)
{
    // A framing error from the reader has no usable id, so it is answered with a null id.
    if (frame.isError()) {
        respondError(QJsonValue(), frame.errorCode, frame.errorMessage);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(frame.body, &error);
    if (error.error != QJsonParseError::NoError) {
        respondError(QJsonValue(), errc::kParseError,
                     QStringLiteral("сообщение не читается как JSON: ") + error.errorString());
        return;
    }
    if (!json.isObject()) {
        respondError(QJsonValue(), errc::kInvalidRequest,
                     QStringLiteral("сообщение должно быть объектом JSON"));
        return;
    }
    handleMessage(json.object());
}

void LspServer::streamClosed()
{
    // A stream that ends before a shutdown request ends with status 1.
    m_exit(m_state == State::ShutDown ? 0 : 1);
}

void LspServer::handleMessage(const QJsonObject& message)
{
    const QJsonValue id = message.value(str("id"));
    const bool hasId = message.contains(str("id"));
    // An id is good when it is a string or a number with no fractional part, so 7 passes and 1.5
    // does not.
    const bool goodId = id.isString() || (id.isDouble() && id.toDouble() == double(id.toInteger()));
    // A null id passes this check but is not good, so the message goes on to be handled as a
    // notification.
    if (message.value(str("jsonrpc")) != str("2.0") || (hasId && !goodId && !id.isNull())) {
        // The error carries the id only when it is good, otherwise null.
        respondError(goodId ? id : QJsonValue(), errc::kInvalidRequest,
                     QStringLiteral("это не сообщение JSON-RPC 2.0"));
        return;
    }
    const QJsonValue method = message.value(str("method"));
    if (!method.isString()) {
        // A message with an id and a result or error, but no method, answers one of this server's
        // own requests.
        if (hasId && (message.contains(str("result")) || message.contains(str("error"))))
            handleResponse(message);
        else
            respondError(goodId ? id : QJsonValue(), errc::kInvalidRequest,
                         QStringLiteral("в сообщении нет метода"));
        return;
    }
    const QJsonValue params = message.value(str("params"));
    // An array passes here, but toObject of an array gives an empty object, so its handler sees no
    // parameters.
    if (!params.isUndefined() && !params.isNull() && !params.isObject() && !params.isArray()) {
        if (hasId)
            respondError(id, errc::kInvalidRequest, QStringLiteral("параметры — не объект"));
        return;
    }
    if (hasId && goodId)
        handleRequest(id, method.toString(), params.toObject());
    else
        handleNotification(method.toString(), params.toObject());
}

void LspServer::handleRequest(const QJsonValue& id, const QString& method,
                              const QJsonObject& params)
{
    // Before initialize, every request except initialize is refused.
    if (m_state == State::Waiting && method != u"initialize") {
        respondError(id, errc::kServerNotInitialized,
                     QStringLiteral("сервер ещё не получил initialize"));
        return;
    }
    if (m_state == State::ShutDown) {
        respondError(id, errc::kInvalidRequest, QStringLiteral("сервер уже завершает работу"));
        return;
    }
    const auto handler = m_requests.find(method);
    const auto serialised = m_serialisedRequests.find(method);
    // The method is looked up in both tables, and one found in neither is answered as not found.
    if (handler == m_requests.end() && serialised == m_serialisedRequests.end()) {
        respondError(id, errc::kMethodNotFound, QStringLiteral("неизвестный метод ") + method);
        return;
    }
    try {
        // Plain handlers answer through respond, serialised ones through respondSerialised; an
        // exception from either becomes an error answer with the same id.
        if (handler != m_requests.end())
            respond(id, handler->second(params));
        else
            respondSerialised(id, serialised->second(params));
    } catch (const RequestError& error) {
        respondError(id, error.code, error.message);
    } catch (const std::exception& error) {
        respondError(id, errc::kInternalError,
                     QStringLiteral("внутренняя ошибка: ") + QString::fromLocal8Bit(error.what()));
    }
}

void LspServer::handleNotification(const QString& method, const QJsonObject& params)
{
    if (method == u"exit") {
        // exit is handled in every state; its status is 0 only after shutdown.
        m_exit(m_state == State::ShutDown ? 0 : 1);
        return;
    }
    // Document notifications before initialize or after shutdown are dropped.
    if (m_state != State::Running)
        return;
    try {
        if (method == u"textDocument/didOpen")
            didOpen(params);
        else if (method == u"textDocument/didChange")
            didChange(params);
        else if (method == u"textDocument/didClose")
            didClose(params);
    } catch (const std::exception& error) {
        qWarning("virnquest lsp: %s", error.what());
    } catch (const RequestError& error) {
        qWarning("virnquest lsp: %s", qUtf8Printable(error.message));
    }
}

void LspServer::handleResponse(const QJsonObject& message)
{
    // An id that is not waiting, including one already answered, is ignored.
    const auto waiting = m_waiting.find(message.value(str("id")).toInt());
    if (waiting == m_waiting.end())
        return;
    // The callback is moved out and its entry erased before the call, so it can send new requests
    // without touching its own entry.
    const auto onResult = std::move(waiting->second);
    m_waiting.erase(waiting);
    try {
        onResult(message.value(str("result")));
    } catch (const std::exception& error) {
        qWarning("virnquest lsp: %s", error.what());
    }
}

void LspServer::send(const QJsonObject& message)
{
    m_send(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void LspServer::respond(const QJsonValue& id, const QJsonValue& result)
{
    send({{str("jsonrpc"), str("2.0")}, {str("id"), id}, {str("result"), result}});
}

void LspServer::respondSerialised(const QJsonValue& id, const QByteArray& result)
{
    // The id as JSON: a one-element array's text without its brackets.
    const QByteArray idJson = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact);
    // Built by hand so that the serialised result bytes go in unchanged; id 7 gives "[7]" and then
    // "7", and id "a" gives "\"a\"".
    m_send("{\"id\":" + idJson.mid(1, idJson.size() - 2) +
           ",\"jsonrpc\":\"2.0\",\"result\":" + result + '}');
}

void LspServer::respondError(const QJsonValue& id, int code, const QString& message)
{
    send({{str("jsonrpc"), str("2.0")},
          {str("id"), id},
          {str("error"), QJsonObject{{str("code"), code}, {str("message"), message}}}});
}

void LspServer::notify(const QString& method, const QJsonObject& params)
{
    send({{str("jsonrpc"), str("2.0")}, {str("method"), method}, {str("params"), params}});
}

void LspServer::request(const QString& method, const QJsonObject& params,
                        std::function<void(const QJsonValue&)> onResult)
{
    // Ids count up from 1 and key the callback that handleResponse later finds.
    const int id = m_nextRequest++;
    m_waiting[id] = std::move(onResult);
    send({{str("jsonrpc"), str("2.0")},
          {str("id"), id},
          {str("method"), method},
          {str("params"), params}});
}

void LspServer::showMessage(int type, const QString& text)
{
    notify(str("window/showMessage"), {{str("type"), type}, {str("message"), text}});
}

QJsonValue LspServer::initialize(const QJsonObject& params)
{
    if (m_state != State::Waiting)
        throw RequestError{errc::kInvalidRequest, QStringLiteral("initialize уже был")};
    const QJsonValue settle = params[str("initializationOptions")][str("settleMs")];
    // A number of 0 or more becomes the settle delay, capped at 60000 ms, so 90000 gives 60000; a
    // negative or missing value keeps 300.
    if (settle.isDouble() && settle.toDouble() >= 0)
        m_settleMs = static_cast<int>(std::min(settle.toDouble(), 60000.0));
    m_clientShowsDocuments =
        params[str("capabilities")][str("window")][str("showDocument")][str("support")].toBool();
    m_state = State::Running;
    return QJsonObject{{str("capabilities"), serverCapabilities()},
                       {str("serverInfo"), QJsonObject{{str("name"), str("virnquest lsp")}}}};
}

void LspServer::didOpen(const QJsonObject& params)
{
    const QJsonValue item = params[str("textDocument")];
    const QString uri = item[str("uri")].toString();
    // A document without a uri is not kept.
    if (uri.isEmpty())
        return;
    auto document = std::make_unique<Document>();
    document->text =
        OpenDocument(uri, item[str("text")].toString().toUtf8(), item[str("version")].toInt());
    // whole makes the first analysis a full reset of the text.
    document->whole = true;
    document->settle = new QTimer(this);
    document->settle->setSingleShot(true);
    Document* raw = document.get();
    // The lambda holds a raw pointer to the Document, so the timer must die no later than the
    // Document does.
    connect(document->settle, &QTimer::timeout, this, [this, raw] { publish(*raw); });
    if (const auto old = m_documents.find(uri); old != m_documents.end())
        delete old->second->settle;
    m_documents[uri] = std::move(document);
    schedule(*raw);
}

void LspServer::didChange(const QJsonObject& params)
{
    Document* document = documentNamed(params[str("textDocument")][str("uri")].toString());
    if (!document)
        return;
    document->text.setVersion(params[str("textDocument")][str("version")].toInt());
    for (const QJsonValue change : params[str("contentChanges")].toArray()) {
        const QByteArray inserted = change[str("text")].toString().toUtf8();
        const QJsonValue range = change[str("range")];
        // A change without a range replaces the whole text and forces a full reset at the next
        // analysis.
        if (!range.isObject()) {
            document->text.setText(inserted);
            document->whole = true;
            document->analysed = false;
            continue;
        }
        const auto [from, to] = document->text.replace(positionFrom(range[str("start")]),
                                                       positionFrom(range[str("end")]), inserted);
        const qsizetype grown = inserted.size() - (to - from);
        // The span is kept in current-text bytes with delta as the growth since the last analysis.
        // For example, an analysed text where [10,12) becomes 5 bytes gives from 10, to 15, delta
        // 3; then 2 bytes inserted at 20 give to max(15,20)+2 = 22 and delta 5, so the analysed
        // text's [10,17) is now [10,22).
        if (document->analysed) {
            document->from = from;
            document->to = from + inserted.size();
            document->delta = grown;
        } else {
            document->from = std::min(document->from, from);
            document->to = std::max(document->to, to) + grown;
            document->delta += grown;
        }
        document->analysed = false;
    }
    // Each change restarts the timer, so diagnostics wait until the text has been still for
    // settleMs.
    schedule(*document);
}

void LspServer::didClose(const QJsonObject& params)
{
    const QString uri = params[str("textDocument")][str("uri")].toString();
    const auto it = m_documents.find(uri);
    if (it == m_documents.end())
        return;
    // The timer goes first, so it cannot fire for a Document that is no longer in the map.
    delete it->second->settle;
    m_documents.erase(it);
    // The client forgets a closed document's diagnostics only when told.
    notify(str("textDocument/publishDiagnostics"),
           {{str("uri"), uri}, {str("diagnostics"), QJsonArray()}});
}

LspServer::Document* LspServer::documentNamed(const QString& uri)
{
    const auto it = m_documents.find(uri);
    return it == m_documents.end() ? nullptr : it->second.get();
}

LspServer::Document* LspServer::documentOf(const QJsonObject& params)
{
    Document* document = documentNamed(params[str("textDocument")][str("uri")].toString());
    if (document)
        analyse(*document);
    return document;
}

void LspServer::analyse(Document& document)
{
    if (document.analysed)
        return;
    if (document.whole)
        document.analysis.reset(document.text.text());
    else
        document.analysis.update(document.text.text(), document.from, document.to - document.delta,
                                 document.to - document.from);
    document.analysed = true;
    document.whole = false;
    // Cached completions belong to the old analysis, so they are dropped.
    document.completions.clear();
}

void LspServer::schedule(Document& document)
{
    // start on a running single-shot timer restarts its countdown.
    document.settle->start(m_settleMs);
}

void LspServer::publish(Document& document)
{
    try {
        analyse(document);
        // An exception here is only logged, because publishing answers no request and so has no
        // one to send an error to.
        notify(str("textDocument/publishDiagnostics"),
               {{str("uri"), document.text.uri()},
                {str("version"), document.text.version()},
                {str("diagnostics"), diagnosticsJson(document.text, document.analysis)}});
    } catch (const std::exception& error) {
        qWarning("virnquest lsp: %s", error.what());
    }
}

} // namespace virn::lsp
