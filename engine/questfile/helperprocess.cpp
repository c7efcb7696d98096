#include "helperprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace virn {

namespace {

// Memory the copy may take beyond what it inherits: far more than any quest needs, and a bound
// on what a hostile file can make it allocate before the time limit ends it.
constexpr rlim_t kMemoryHeadroom = rlim_t(2) << 30;

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The copy's data segment as /proc reports it, in bytes; 0 when unknown.
rlim_t dataSegmentSize()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmData: %llu kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return rlim_t(kib) * 1024;
}

void limitMemory()
{
    const rlim_t used = dataSegmentSize();
    rlimit limit{};
    if (used == 0 || ::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    if (limit.rlim_max != RLIM_INFINITY && used + kMemoryHeadroom > limit.rlim_max)
        return;
    limit.rlim_cur = used + kMemoryHeadroom;
    ::setrlimit(RLIMIT_DATA, &limit);
}

[[noreturn]] void runChild(int out, const std::function<QByteArray()>& work)
{
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    limitMemory();
    int code = 1;
    try {
        const QByteArray answer = work();
        code = writeAll(out, answer.constData(), answer.size()) ? 0 : 1;
    } catch (...) {
        code = 2;
    }
    // _exit: the copy must not run the parent's exit handlers or flush its buffers.
    ::_exit(code);
}

} // namespace

std::optional<QByteArray> runInHelperProcess(const std::function<QByteArray()>& work,
                                             std::chrono::milliseconds limit, qsizetype maxBytes)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], work);
    }
    ::close(fds[1]);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    QByteArray answer;
    bool complete = false;
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{fds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(std::min<long long>(left.count(), 60000)));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0)
            break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        if (answer.size() + n > maxBytes)
            break;
        answer.append(buffer, n);
    }
    ::close(fds[0]);
    if (!complete)
        ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (!complete)
        return std::nullopt;
    // Where children are reaped automatically (SIGCHLD ignored) the status is lost; the caller's
    // answer then has to show by itself that it is whole.
    if (waited == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return std::nullopt;
    return answer;
}

} // namespace virn
