#pragma once

#include "lspserver.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <deque>
#include <optional>

// The server in this process, with the real event loop: messages go in as the stream's
// reader hands them over, and what the server sends is kept in order.
class ServerHarness
{
public:
    explicit ServerHarness(int settleMs = 0)
        : m_server(
              [this](const QByteArray& message) {
                  m_sent.push_back(QJsonDocument::fromJson(message).object());
              },
              [this](int status) { m_exitStatus = status; })
    {
        const QJsonObject answer = request(QStringLiteral("initialize"),
                                           {{QStringLiteral("capabilities"), QJsonObject()},
                                            {QStringLiteral("initializationOptions"),
                                             QJsonObject{{QStringLiteral("settleMs"), settleMs}}}});
        static_cast<void>(answer);
        notify(QStringLiteral("initialized"), QJsonObject());
    }

    void send(const QJsonObject& message)
    {
        m_server.receive({QJsonDocument(message).toJson(QJsonDocument::Compact), 0, {}});
    }

    void notify(const QString& method, const QJsonObject& params)
    {
        send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
              {QStringLiteral("method"), method},
              {QStringLiteral("params"), params}});
    }

    /// Opens a document of the text form at version 1.
    void open(const QString& uri, const QByteArray& text)
    {
        notify(QStringLiteral("textDocument/didOpen"),
               {{QStringLiteral("textDocument"),
                 QJsonObject{{QStringLiteral("uri"), uri},
                             {QStringLiteral("languageId"), QStringLiteral("yaml")},
                             {QStringLiteral("version"), 1},
                             {QStringLiteral("text"), QString::fromUtf8(text)}}}});
    }

    /// Sends a request and gives its answer (the whole response message).
    QJsonObject request(const QString& method, const QJsonObject& params)
    {
        return request(method, params, m_nextId++);
    }

    /// The same with the request's id given (a number or a text).
    QJsonObject request(const QString& method, const QJsonObject& params, const QJsonValue& id)
    {
        send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
              {QStringLiteral("id"), id},
              {QStringLiteral("method"), method},
              {QStringLiteral("params"), params}});
        for (auto it = m_sent.begin(); it != m_sent.end(); ++it) {
            if (it->contains(QStringLiteral("id")) && !it->contains(QStringLiteral("method")) &&
                it->value(QStringLiteral("id")) == id) {
                QJsonObject answer = *it;
                m_sent.erase(it);
                return answer;
            }
        }
        return {};
    }

    /// Runs the event loop until the server publishes diagnostics for `uri`; gives them.
    /// The settle timer of 0 ms fires on the loop's next turn.
    std::optional<QJsonArray> diagnostics(const QString& uri)
    {
        for (int turn = 0; turn < 1000; ++turn) {
            for (auto it = m_sent.begin(); it != m_sent.end(); ++it) {
                if (it->value(QStringLiteral("method")).toString() ==
                        u"textDocument/publishDiagnostics" &&
                    (*it)[QStringLiteral("params")][QStringLiteral("uri")] == uri) {
                    const QJsonArray found =
                        (*it)[QStringLiteral("params")][QStringLiteral("diagnostics")].toArray();
                    m_sent.erase(it);
                    return found;
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return std::nullopt;
    }

    std::deque<QJsonObject>& sent() { return m_sent; }
    std::optional<int> exitStatus() const { return m_exitStatus; }

private:
    std::deque<QJsonObject> m_sent;
    std::optional<int> m_exitStatus;
    int m_nextId = 1;
    virn::lsp::LspServer m_server;
};
