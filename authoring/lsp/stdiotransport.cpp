/*
 * Carries protocol messages over two file descriptors. A socket notifier calls readAvailable when
 * input is readable; each read is fed to the MessageReader, and every whole frame it yields goes
 * to the frame handler. send prefixes the body with its Content-Length header and writes the whole
 * message.
 */
#include "stdiotransport.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace virn::lsp {

StdioTransport::StdioTransport(int input, int output, FrameHandler onFrame, CloseHandler onClose,
                               QObject* parent)
    : QObject(parent), m_input(input), m_output(output), m_onFrame(std::move(onFrame)),
      m_onClose(std::move(onClose)),
      m_notifier(new QSocketNotifier(input, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &StdioTransport::readAvailable);
}

StdioTransport::~StdioTransport() = default;

void StdioTransport::readAvailable()
{
    char buffer[65536];
    ssize_t got = 0;
    do {
        got = ::read(m_input, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    // Disabling the notifier stops it from firing again and again on a descriptor that is at its
    // end.
    if (got <= 0) {
        // The client closed the stream (or it failed): nothing more will come.
        m_notifier->setEnabled(false);
        m_onClose();
        return;
    }
    m_reader.feed(QByteArrayView(buffer, got));
    // One read can hold several frames or part of one; this loop passes on every whole frame, and
    // the MessageReader keeps the rest.
    while (const std::optional<Frame> frame = m_reader.next())
        m_onFrame(*frame);
}

bool StdioTransport::send(const QByteArray& body)
{
    const QByteArray bytes =
        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(m_output, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without making
        // progress.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace virn::lsp
