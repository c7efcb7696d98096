#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace virn::authoring {

/// The live preview's HTTP server (cpp-httplib on a thread of its own), on 127.0.0.1 only and
/// on a free port. It answers two requests, both under the secret token:
///   GET /TOKEN/        the page (no-store), with any query (`?room=N` is the page's)
///   GET /TOKEN/events  server-sent events: the latest event of each name at once, then each
///                      new one as it is published
/// A request with another Host than 127.0.0.1:PORT or localhost:PORT is refused with 403 (a
/// page of another site reaching us through a name it rebound), any other path or token with
/// 404. The page and the events are handed over from the program's thread under a lock.
class PreviewServer
{
public:
    /// `token`: letters and digits only, the secret part of every path.
    explicit PreviewServer(const QByteArray& token);
    ~PreviewServer();
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    /// Binds 127.0.0.1 on a free port and starts serving. Returns false when it cannot bind.
    bool start();
    /// Ends every event stream, stops serving and joins the thread. Called by the destructor.
    void stop();

    /// The page's address: http://127.0.0.1:PORT/TOKEN/
    QString address() const;

    void setPage(const QByteArray& page);
    /// Sends the event `name` (letters) with `data` (one line of text, no line breaks) to every
    /// open stream. It replaces the last event of that name and those named in `replaces`: a
    /// new stream gets the last of each, in the order they were published.
    void publish(const QByteArray& name, const QByteArray& data,
                 const QList<QByteArray>& replaces = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// A random token of `length` letters and digits from the system's generator.
QByteArray randomToken(int length);

} // namespace virn::authoring
