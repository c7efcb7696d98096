// The live preview's HTTP server: the page and its event stream on the loopback address.
#include "previewserver.h"

#include <QRandomGenerator>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace virn::authoring {

namespace {

// The only address bound, and one of the two host names a request's Host header may carry.
const char* const kLoopback = "127.0.0.1";
// A comment line on a quiet stream now and then, so that a closed tab's stream is noticed.
constexpr auto kKeepAlive = std::chrono::seconds(10);
// Event streams served at once; the server's pool has a few threads more.
constexpr int kMaxStreams = 4;

// The last event published under one name, kept until a later one of that name or a replaces list
// removes it.
struct Event
{
    std::string text; ///< the event as the stream carries it
    // Its place in publication order across all names, counted from 1.
    unsigned long long serial = 0;
};

} // namespace

// Shared by the handlers on the server's threads and by the program's thread: the fields from lock
// on are read and written under it, while token and port are set before the listening thread
// starts.
struct PreviewServer::State
{
    std::string token;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    std::mutex lock;
    std::condition_variable changed;
    std::string page;
    // Keyed by event name, so each name holds at most one event.
    std::map<std::string, Event> events;
    unsigned long long serial = 0;
    bool stopping = false;
    int streams = 0; ///< event streams open
};

QByteArray randomToken(int length)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // sizeof counts the terminating null, so this is the 62 letters and digits.
    constexpr quint32 kLetters = sizeof(kAlphabet) - 1;
    QByteArray token;
    for (int i = 0; i < length; ++i)
        token += kAlphabet[QRandomGenerator::system()->bounded(kLetters)];
    return token;
}

PreviewServer::PreviewServer(const QByteArray& token) : m_state(std::make_unique<State>())
{
    m_state->token = token.toStdString();
}

PreviewServer::~PreviewServer()
{
    stop();
}

bool PreviewServer::start()
{
    State& s = *m_state;
    s.server.set_pre_routing_handler(
        [&s](const httplib::Request& request, httplib::Response& response) {
            const std::string host = request.get_header_value("Host");
            // s.port is already set here: it is assigned by the bind before the thread that serves
            // requests starts.
            const std::string port = ":" + std::to_string(s.port);
            if (host != kLoopback + port && host != "localhost" + port) {
                response.status = 403;
                response.set_content("403\n", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            response.set_header("Cache-Control", "no-store");
            response.set_header("X-Content-Type-Options", "nosniff");
            response.set_header("Referrer-Policy", "no-referrer");
            // Unhandled passes the request on to the routes, with the three headers already set.
            return httplib::Server::HandlerResponse::Unhandled;
        });
    s.server.Get("/" + s.token + "/", [&s](const httplib::Request&, httplib::Response& response) {
        const std::lock_guard<std::mutex> guard(s.lock);
        response.set_content(s.page, "text/html; charset=utf-8");
    });
    s.server.Get("/" + s.token + "/events",
                 [&s](const httplib::Request&, httplib::Response& response) {
                     // Each open stream holds one of the server's threads: a few tabs may
                     // follow the quest, and the page itself is always answered.
                     {
                         const std::lock_guard<std::mutex> guard(s.lock);
                         if (s.streams >= kMaxStreams) {
                             response.status = 503;
                             response.set_content("503\n", "text/plain");
                             return;
                         }
                         ++s.streams;
                     }
                     // What this stream has sent: the serial of each event name.
                     auto sent = std::make_shared<std::map<std::string, unsigned long long>>();
                     // httplib calls the provider again after each pass that returns true;
                     // returning false ends the stream, and the second callback then frees the
                     // slot counted above.
                     response.set_chunked_content_provider(
                         "text/event-stream",
                         [&s, sent](size_t, httplib::DataSink& sink) {
                             std::string out;
                             {
                                 std::unique_lock<std::mutex> guard(s.lock);
                                 const auto unsent = [&] {
                                     for (const auto& [name, event] : s.events) {
                                         // operator[] records 0 for a name this stream has never
                                         // sent, and every stored event has a serial of at least
                                         // 1, so a new stream finds every stored event unsent.
                                         if ((*sent)[name] != event.serial)
                                             return true;
                                     }
                                     return false;
                                 };
                                 // The predicate is checked before any wait, so events already
                                 // pending go out at once; only a full quiet interval returns
                                 // false and sends the keep-alive comment line.
                                 if (!s.changed.wait_for(guard, kKeepAlive,
                                                         [&] { return s.stopping || unsent(); }))
                                     out = ":\n\n";
                                 if (s.stopping)
                                     return false;
                                 // Ordered by serial, so events of different names go out in the
                                 // order they were published, not in name order.
                                 std::map<unsigned long long, const std::string*> unsentInOrder;
                                 for (const auto& [name, event] : s.events) {
                                     if ((*sent)[name] != event.serial) {
                                         unsentInOrder.emplace(event.serial, &event.text);
                                         (*sent)[name] = event.serial;
                                     }
                                 }
                                 for (const auto& [serial, text] : unsentInOrder)
                                     out += *text;
                             }
                             // A failed write, as when the tab was closed, returns false and ends
                             // the stream.
                             return sink.write(out.data(), out.size());
                         },
                         [&s](bool) {
                             const std::lock_guard<std::mutex> guard(s.lock);
                             --s.streams;
                         });
                 });
    // Gives error replies such as 404 for an unknown path or token a short plain body when they
    // have none.
    s.server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            response.set_content(std::to_string(response.status) + "\n", "text/plain");
    });
    // Returns the chosen port; zero or below means no port could be bound, and then no thread is
    // started.
    s.port = s.server.bind_to_any_port(kLoopback);
    if (s.port <= 0)
        return false;
    // The lambda holds State by reference: stop, called by the destructor, joins this thread
    // before State is destroyed.
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    return true;
}

void PreviewServer::stop()
{
    State& s = *m_state;
    // Not joinable when start failed or never ran, or after an earlier stop, so a second call does
    // nothing.
    if (!s.thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        // Set under the lock so a stream waiting in wait_for sees it when woken and ends its
        // stream instead of waiting again.
        s.stopping = true;
    }
    // Streams are woken before the server is stopped, so the threads they hold are released for
    // stop and join to finish.
    s.changed.notify_all();
    s.server.stop();
    s.thread.join();
}

QString PreviewServer::address() const
{
    return QStringLiteral("http://%1:%2/%3/")
        .arg(QLatin1String(kLoopback))
        .arg(m_state->port)
        .arg(QString::fromStdString(m_state->token));
}

void PreviewServer::setPage(const QByteArray& page)
{
    const std::lock_guard<std::mutex> guard(m_state->lock);
    // Replaces the whole page; the next GET of the page answers it.
    m_state->page = page.toStdString();
}

void PreviewServer::publish(const QByteArray& name, const QByteArray& data,
                            const QList<QByteArray>& replaces)
{
    {
        const std::lock_guard<std::mutex> guard(m_state->lock);
        // Names in replaces are erased first, so a replaces list that includes name itself still
        // leaves the new event stored.
        for (const QByteArray& other : replaces)
            m_state->events.erase(other.toStdString());
        Event& event = m_state->events[name.toStdString()];
        // A line break would end the data field: each line goes in a field of its own, which
        // the browser joins again with line breaks.
        QByteArray lines = data;
        // For example data "a\nb" under name x becomes "event: x\ndata: a\ndata: b\n\n".
        lines.replace('\n', "\ndata: ");
        event.text = "event: " + name.toStdString() + "\ndata: " + lines.toStdString() + "\n\n";
        // A fresh serial differs from what every stream recorded for this name, so every stream
        // sends it once.
        event.serial = ++m_state->serial;
    }
    m_state->changed.notify_all();
}

} // namespace virn::authoring
