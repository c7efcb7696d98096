// virnquest preview --watch: the live page of a quest text, served until the user stops it.
#include "previewwatch.h"

#include "previewaddress.h"
#include "previewserver.h"
#include "previewsession.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace virn::authoring {

namespace {

// The length requested from randomToken for the key in the server's address.
constexpr int kTokenLength = 24;
const std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// The write end of the pipe through which a stop signal reaches the event loop.
int g_signalWriter = -1;

// Runs inside a signal handler, so it only writes one byte to the socket and restores errno, which
// write may change under the code that was interrupted. The event loop does the rest.
void onStopSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Nothing to do when the pipe is full: a stop is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(g_signalWriter, &byte, 1);
    errno = saved;
}

// Ctrl+C, SIGTERM and SIGHUP end the event loop rather than the program, so that what the
// preview made is removed on the way out.
class StopSignals
{
public:
    // Non-blocking, so the handler's write can never hang and the read loop below ends once the
    // socket is drained. CLOEXEC keeps the descriptors out of programs started later, such as
    // xdg-open. On failure, no handler is installed, ok() is false and errno still holds the
    // cause, which runPreviewWatch prints.
    StopSignals()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_pipe) != 0)
            return;
        // Set before sigaction below, so a handler never runs while the writer is still -1.
        g_signalWriter = m_pipe[1];
        m_notifier.emplace(m_pipe[0], QSocketNotifier::Read);
        QObject::connect(&*m_notifier, &QSocketNotifier::activated, [this] {
            char bytes[16];
            // Drains every byte so that the notifier does not fire again; several signals in a row
            // end in a single exit.
            while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
            }
            QCoreApplication::exit(kExitOk);
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // System calls that a signal interrupts are resumed instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (const int signal : kStopSignals)
            ::sigaction(signal, &action, nullptr);
    }
    // The steps run in reverse order: handlers go back to the default first, so no handler can
    // write to the socket after it is closed below.
    ~StopSignals()
    {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        for (const int signal : kStopSignals)
            ::sigaction(signal, &action, nullptr);
        m_notifier.reset();
        g_signalWriter = -1;
        // m_pipe[0] is non-negative only when socketpair succeeded, so a failed construction
        // closes nothing.
        if (m_pipe[0] >= 0) {
            ::close(m_pipe[0]);
            ::close(m_pipe[1]);
        }
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    bool ok() const { return m_notifier.has_value(); }

private:
    int m_pipe[2] = {-1, -1};
    std::optional<QSocketNotifier> m_notifier;
};

} // namespace

QCommandLineOption previewWatchOption()
{
    return {QStringLiteral("watch"),
            QStringLiteral("показывать квест из текстового файла и обновлять страницу при каждом "
                           "его сохранении")};
}

QString previewWatchHelp()
{
    return QStringLiteral(
        "\nС --watch ФАЙЛ — текстовый вид квеста (YAML). Страница открывается с 127.0.0.1 по "
        "адресу с\nсекретным ключом и после каждого сохранения файла показывает новый текст с "
        "того же места\nигры; рядом — карта квеста, щелчок по комнате начинает игру с неё. "
        "Ctrl+C останавливает.");
}

int runPreviewWatch(const CommandLine& line)
{
    // 1 is the default when --start is absent. A value that positiveNumber refuses has already
    // been reported, so the function only returns.
    const std::optional<qint64> start = line.positiveNumber(QStringLiteral("start"), 1);
    if (!start)
        return kExitUsage;
    if (line.files().isEmpty())
        return usageError(line.command(),
                          QStringLiteral("с --watch укажите текстовый файл квеста (YAML)"));
    // The path is made absolute once, so the session's watch and the published address file use
    // the same path whatever the working folder.
    const QString path = QFileInfo(line.files().constFirst()).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        printError(QStringLiteral("virnquest preview: файла «%1» нет").arg(line.files().first()));
        return kExitUsage;
    }

    // Constructed before the server and the session, so it is destroyed after them and the stop
    // signals keep ending the loop up to the cleanup at the end.
    StopSignals stopSignals;
    if (!stopSignals.ok()) {
        printError(QStringLiteral("virnquest preview: не удается начать: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return kExitUsage;
    }
    PreviewServer server(randomToken(kTokenLength));
    if (!server.start()) {
        printError(QStringLiteral("virnquest preview: не удается открыть порт на 127.0.0.1"));
        return kExitUsage;
    }
    // Keeps the number within int: --start 100000 becomes 32767.
    PreviewSession session(path, static_cast<int>(qMin<qint64>(*start, 32767)), server);
    session.start();
    // Only an explicit --start is checked, and only when the first reading produced a quest. A
    // faulty text leaves the room count unknown, so the preview still opens and shows the fault.
    if (line.isSet(QStringLiteral("start")) && session.lastError().isEmpty() &&
        *start > session.roomCount()) {
        return usageError(line.command(), QStringLiteral("комнаты %1 в квесте нет: номера комнат "
                                                         "от 1 до %2")
                                              .arg(*start)
                                              .arg(session.roomCount()));
    }

    const QString address = server.address();
    // announced records whether an address file was written, so that only a file this run wrote is
    // removed at the end.
    const bool announced = writePreviewAddress(path, address);
    printOut(QStringLiteral("Страница квеста: %1").arg(address));
    printOut(QStringLiteral("Она обновляется при каждом сохранении файла; остановить — Ctrl+C."));
    if (!session.lastError().isEmpty())
        printError(QStringLiteral("virnquest preview: %1: %2")
                       .arg(line.files().first(), session.lastError()));
    // The address is already printed, so a missing xdg-open leaves the preview running for a
    // browser that the user opens by hand.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {address}))
        printError(QStringLiteral("virnquest preview: не удается открыть страницу: нет "
                                  "программы xdg-open; откройте адрес в браузере сами"));

    // Returns the status given to QCoreApplication::exit: kExitOk after a stop signal, or
    // kExitUsage when the session could not build its page.
    const int status = QCoreApplication::exec();
    // Runs after every way out of the loop: the server is stopped before the address file is
    // removed.
    server.stop();
    if (announced)
        removePreviewAddress(path);
    return status;
}

} // namespace virn::authoring
