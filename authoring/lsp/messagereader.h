#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace virn::lsp {

/// The error codes of the protocol that the server answers with.
namespace errc {
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;
} // namespace errc

/// What the reader took from the stream: the body of one message, or a fault of the framing
/// that the server answers with an error (its id unknown) before it reads on.
struct Frame
{
    QByteArray body;
    int errorCode = 0; ///< 0 for a message
    QString errorMessage;

    bool isError() const { return errorCode != 0; }
};

/// Cuts the byte stream of the base protocol into messages:
///   message -> header-line* "\r\n" body
///   header-line -> name ":" value "\r\n"   (Content-Length required, Content-Type ignored)
/// A header without a valid Content-Length is a parse error, a body above the limit an invalid
/// request whose bytes are skipped unread; in both cases the reader goes on with the next
/// message, so no input can make it crash, hang or hold more than the limit.
class MessageReader
{
public:
    static constexpr qsizetype kDefaultLimit = qsizetype(256) << 20;
    static constexpr qsizetype kHeaderLimit = 8192;

    explicit MessageReader(qsizetype bodyLimit = kDefaultLimit);

    /// Adds bytes as they came from the stream.
    void feed(QByteArrayView bytes);
    /// The next message or framing error, or nothing until more bytes come.
    std::optional<Frame> next();

private:
    std::optional<Frame> readHeader();

    QByteArray m_buffer;
    qsizetype m_start = 0;           // bytes of m_buffer already taken
    qsizetype m_bodySize = -1;       // the body being waited for, after its header
    qsizetype m_skip = 0;            // bytes of an oversized body still to drop
    bool m_seekingHeaderEnd = false; // after an overlong header: drop up to its end
    qsizetype m_bodyLimit;
};

} // namespace virn::lsp
