#pragma once

#include "completion.h"
#include "messagereader.h"
#include "opendocument.h"
#include "questanalysis.h"
#include "roomedit.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;

namespace virn::lsp {

/// An error answer to a request: the protocol's code and a Russian message.
struct RequestError
{
    int code;
    QString message;
};

/// The language server of the quest text form, apart from its stream: it takes each message
/// the reader cut, answers through `send`, and tells `exit` the status to end with. The
/// diagnostics of a document are published `settleMs` after its last change (the
/// initialization option, 300 when absent); a request always sees the current text.
class LspServer : public QObject
{
    Q_OBJECT

public:
    /// Sends one message, given as its compact JSON.
    using Sender = std::function<void(const QByteArray& message)>;
    using ExitHandler = std::function<void(int status)>;
    /// The address that plays the quest text file `path` from room `room` in a running live
    /// preview, or nothing when none runs.
    using PreviewLocator = std::function<std::optional<QString>(const QString& path, int room)>;

    static constexpr int kDefaultSettleMs = 300;

    LspServer(Sender send, ExitHandler exit, PreviewLocator preview = {},
              QObject* parent = nullptr);
    ~LspServer() override;

    /// One message or framing error from the stream.
    void receive(const Frame& frame);
    /// The stream ended without "exit".
    void streamClosed();

private:
    struct Document
    {
        OpenDocument text;
        QuestAnalysis analysis;
        CompletionCache completions; // of the analysis as it is
        QTimer* settle = nullptr;
        bool analysed = false; // the analysis follows the text
        bool whole = false;    // the change was the whole text
        qsizetype from = 0;    // the changed bytes of the current text: [from, to)
        qsizetype to = 0;
        qsizetype delta = 0; // the current length less that of the analysed text
    };
    using Handler = std::function<QJsonValue(const QJsonObject& params)>;
    /// A handler whose result comes serialised, to be sent as it is.
    using SerialisedHandler = std::function<QByteArray(const QJsonObject& params)>;

    void handleMessage(const QJsonObject& message);
    void handleRequest(const QJsonValue& id, const QString& method, const QJsonObject& params);
    void handleNotification(const QString& method, const QJsonObject& params);
    void handleResponse(const QJsonObject& message);
    void send(const QJsonObject& message);
    void respond(const QJsonValue& id, const QJsonValue& result);
    void respondSerialised(const QJsonValue& id, const QByteArray& result);
    void respondError(const QJsonValue& id, int code, const QString& message);
    void notify(const QString& method, const QJsonObject& params);
    /// Sends a request to the client; `onResult` gets its result (null after an error).
    void request(const QString& method, const QJsonObject& params,
                 std::function<void(const QJsonValue&)> onResult);
    void showMessage(int type, const QString& text);

    QJsonValue initialize(const QJsonObject& params);
    void didOpen(const QJsonObject& params);
    void didChange(const QJsonObject& params);
    void didClose(const QJsonObject& params);
    QJsonValue executeCommand(const QJsonObject& params);

    /// The open document of the request's textDocument, its analysis brought up to date.
    Document* documentOf(const QJsonObject& params);
    Document* documentNamed(const QString& uri);
    void analyse(Document& document);
    void publish(Document& document);
    void schedule(Document& document);

    void applyRoomEdit(const QString& uri, const QString& label, const QByteArray& newText);
    /// Tells why a room edit was refused, or, when `forceMakesIt`, asks the author whether to
    /// make it all the same, and then calls `forced`.
    void refuseRoomEdit(const document::RoomEdit& edit, bool forceMakesIt,
                        const std::function<void()>& forced);
    void insertRoom(const QString& uri, int room);
    void moveRoom(const QString& uri, int room, std::optional<int> position, bool force);
    void deleteRoom(const QString& uri, int room, bool force);
    void playFromRoom(const QString& uri, int room);

    enum class State
    {
        Waiting, ///< for initialize
        Running,
        ShutDown,
    };

    Sender m_send;
    ExitHandler m_exit;
    PreviewLocator m_preview;
    State m_state = State::Waiting;
    int m_settleMs = kDefaultSettleMs;
    bool m_clientShowsDocuments = false;
    std::map<QString, Handler> m_requests;
    std::map<QString, SerialisedHandler> m_serialisedRequests;
    std::map<QString, std::unique_ptr<Document>> m_documents;
    std::map<int, std::function<void(const QJsonValue&)>> m_waiting;
    int m_nextRequest = 1;
};

} // namespace virn::lsp
