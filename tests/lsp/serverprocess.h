#pragma once

#include "messagereader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <deque>
#include <functional>
#include <optional>

// The real `virnquest lsp` as a client starts it: a process spoken to over its standard input
// and output. Waits end when the awaited message comes (or the process ends), never on a clock
// alone.
class ServerProcess
{
public:
    ServerProcess()
    {
        m_process.setProgram(QStringLiteral(VIRNQUEST));
        m_process.setArguments({QStringLiteral("lsp")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        m_process.waitForStarted();
    }

    ~ServerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void writeRaw(const QByteArray& bytes) { m_process.write(bytes); }

    void send(const QJsonObject& message)
    {
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        writeRaw("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    int request(const QString& method, const QJsonObject& params)
    {
        const int id = m_nextId++;
        send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
              {QStringLiteral("id"), id},
              {QStringLiteral("method"), method},
              {QStringLiteral("params"), params}});
        return id;
    }

    void notify(const QString& method, const QJsonObject& params)
    {
        send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
              {QStringLiteral("method"), method},
              {QStringLiteral("params"), params}});
    }

    /// The first message from the server that `wanted` accepts (taken out of those kept).
    std::optional<QJsonObject> next(const std::function<bool(const QJsonObject&)>& wanted)
    {
        for (;;) {
            for (auto it = m_received.begin(); it != m_received.end(); ++it) {
                if (wanted(*it)) {
                    QJsonObject found = *it;
                    m_received.erase(it);
                    return found;
                }
            }
            if (m_process.state() == QProcess::NotRunning && m_process.bytesAvailable() == 0)
                return std::nullopt;
            if (m_process.bytesAvailable() == 0 && !m_process.waitForReadyRead(60000))
                return std::nullopt;
            m_reader.feed(m_process.readAllStandardOutput());
            while (const auto frame = m_reader.next())
                m_received.push_back(QJsonDocument::fromJson(frame->body).object());
        }
    }

    /// The answer to request `id`.
    std::optional<QJsonObject> answer(int id)
    {
        return next([id](const QJsonObject& m) {
            return !m.contains(QStringLiteral("method")) && m.value(QStringLiteral("id")) == id;
        });
    }

    /// The next message with `method` that the server sends.
    std::optional<QJsonObject> message(const QString& method)
    {
        return next(
            [&](const QJsonObject& m) { return m.value(QStringLiteral("method")) == method; });
    }

    /// The exit status once the server ends by itself.
    std::optional<int> exitStatus()
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            return std::nullopt;
        if (m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }

    void closeInput() { m_process.closeWriteChannel(); }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    virn::lsp::MessageReader m_reader;
    std::deque<QJsonObject> m_received;
    int m_nextId = 1;
};
