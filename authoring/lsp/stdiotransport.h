#pragma once

#include "messagereader.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace virn::lsp {

/// The protocol's stream on two file descriptors (standard input and output): reads as the
/// event loop sees bytes waiting, so that timers run between messages, and writes each
/// message whole with its Content-Length header.
class StdioTransport : public QObject
{
    Q_OBJECT

public:
    using FrameHandler = std::function<void(const Frame&)>;
    using CloseHandler = std::function<void()>;

    StdioTransport(int input, int output, FrameHandler onFrame, CloseHandler onClose,
                   QObject* parent = nullptr);
    ~StdioTransport() override;

    /// Writes one message (its JSON text); returns false when the output is gone.
    bool send(const QByteArray& body);

private:
    void readAvailable();

    int m_input;
    int m_output;
    FrameHandler m_onFrame;
    CloseHandler m_onClose;
    MessageReader m_reader;
    QSocketNotifier* m_notifier;
};

} // namespace virn::lsp
