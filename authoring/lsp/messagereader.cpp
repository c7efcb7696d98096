/*
 * Cuts language-protocol frames out of a byte stream that arrives in pieces: a header block ended
 * by "\r\n\r\n" that gives Content-Length, then that many body bytes. feed appends bytes, and next
 * hands out at most one frame per call, so it is called again until it gives nothing. Between
 * calls the reader keeps m_start (buffered bytes already taken), m_bodySize (the body awaited, −1
 * while reading a header), m_skip (bytes of an oversized body still to drop) and
 * m_seekingHeaderEnd (set while an overlong header is being discarded).
 */
#include "messagereader.h"

#include <algorithm>

namespace virn::lsp {

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";

Frame framingError(int code, const QString& message)
{
    return {{}, code, message};
}

// The value of Content-Length in a header block, or -1 when the block is malformed: a line
// without a colon, a length that is not a plain decimal number, or two different lengths.
qsizetype contentLength(QByteArrayView block)
{
    qsizetype length = -1;
    while (!block.isEmpty()) {
        qsizetype end = block.indexOf("\r\n");
        if (end < 0)
            end = block.size();
        const QByteArrayView line = block.first(end);
        block = block.sliced(std::min(end + 2, block.size()));
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with an empty name, makes the whole block malformed.
        if (colon <= 0)
            return -1;
        const QByteArrayView name = line.first(colon).trimmed();
        // Other headers are skipped, and the name is matched without regard to case, so
        // "content-length: 12" gives 12.
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        // At most 15 digits keeps toLongLong within range; a repeated header with the same value
        // is accepted.
        if (value.isEmpty() || value.size() > 15 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        const qsizetype parsed = value.toLongLong();
        if (length >= 0 && length != parsed)
            return -1;
        length = parsed;
    }
    return length;
}

} // namespace

MessageReader::MessageReader(qsizetype bodyLimit) : m_bodyLimit(bodyLimit) {}

void MessageReader::feed(QByteArrayView bytes)
{
    // Bytes of a refused body are dropped first, before anything is kept.
    if (m_skip > 0) {
        const qsizetype dropped = std::min(m_skip, bytes.size());
        m_skip -= dropped;
        bytes = bytes.sliced(dropped);
    }
    // Taken bytes go before new ones are kept, so that the buffer holds one message at most.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
}

std::optional<Frame> MessageReader::next()
{
    // While part of a refused body is still to come, no frame can start.
    if (m_skip > 0)
        return std::nullopt;
    if (m_bodySize < 0) {
        if (auto error = readHeader())
            return error;
        if (m_bodySize < 0)
            return std::nullopt;
    }
    // The frame waits until its whole body is buffered; the header is already consumed, so the
    // next call resumes here.
    if (m_buffer.size() - m_start < m_bodySize)
        return std::nullopt;
    Frame frame{m_buffer.mid(m_start, m_bodySize), 0, {}};
    m_start += m_bodySize;
    m_bodySize = -1;
    return frame;
}

std::optional<Frame> MessageReader::readHeader()
{
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_start);
    const qsizetype end = rest.indexOf(kHeaderEnd);
    if (m_seekingHeaderEnd) {
        if (end < 0) {
            // Keep only what could be the start of the header's end.
            m_start = std::max(m_start, m_buffer.size() - (kHeaderEnd.size() - 1));
            return std::nullopt;
        }
        m_seekingHeaderEnd = false;
        m_start += end + kHeaderEnd.size();
        // Once the overlong header's end is found, reading starts again at the header that
        // follows.
        return readHeader();
    }
    if (end < 0) {
        // A header not yet ended but still within the limit may simply be waiting for more bytes.
        if (rest.size() <= kHeaderLimit)
            return std::nullopt;
        m_seekingHeaderEnd = true;
        m_start = m_buffer.size() - (kHeaderEnd.size() - 1);
        return framingError(
            errc::kParseError,
            QStringLiteral("заголовок сообщения длиннее %1 байт").arg(kHeaderLimit));
    }
    const QByteArrayView block = rest.first(end);
    m_start += end + kHeaderEnd.size();
    if (block.size() > kHeaderLimit)
        return framingError(
            errc::kParseError,
            QStringLiteral("заголовок сообщения длиннее %1 байт").arg(kHeaderLimit));
    const qsizetype length = contentLength(block);
    if (length < 0)
        return framingError(errc::kParseError,
                            QStringLiteral("в заголовке сообщения нет верного Content-Length"));
    if (length > m_bodyLimit) {
        // The buffered part of a body over the limit is taken now and the rest is skipped later;
        // length 100 with 30 bytes buffered takes 30 and skips 70.
        const qsizetype held = std::min(length, m_buffer.size() - m_start);
        m_start += held;
        m_skip = length - held;
        return framingError(errc::kInvalidRequest,
                            QStringLiteral("сообщение в %1 байт больше предела в %2 байт")
                                .arg(length)
                                .arg(m_bodyLimit));
    }
    m_bodySize = length;
    return std::nullopt;
}

} // namespace virn::lsp
