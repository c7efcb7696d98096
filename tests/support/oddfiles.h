#pragma once
// Real file system objects that are no quest file, and a guard for calls that might wait for
// one of them for good.

#include "runtimeerror.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace virn::testing {

/// The kinds of names that hold something other than a regular file.
enum class OddFile
{
    Fifo,
    LinkToFifo,
    Folder,
    Socket,
};

inline const char* oddFileName(OddFile kind)
{
    switch (kind) {
    case OddFile::Fifo:
        return "a FIFO";
    case OddFile::LinkToFifo:
        return "a link to a FIFO";
    case OddFile::Folder:
        return "a folder";
    case OddFile::Socket:
        return "a socket";
    }
    return "";
}

/// The FIFO that a reader of the `kind` made at `path` would wait on: `path` itself, or the
/// FIFO beside it for the link.
inline QString oddFileFifo(OddFile kind, const QString& path)
{
    return kind == OddFile::LinkToFifo ? path + QStringLiteral(".fifo") : path;
}

/// Makes `kind` at `path` (a FIFO beside it for the link); returns false when it could not.
inline bool makeOddFile(OddFile kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case OddFile::Fifo:
        return ::mkfifo(name.constData(), 0644) == 0;
    case OddFile::LinkToFifo: {
        const QByteArray fifo = QFile::encodeName(oddFileFifo(kind, path));
        return ::mkfifo(fifo.constData(), 0644) == 0 &&
               ::symlink(fifo.constData(), name.constData()) == 0;
    }
    case OddFile::Folder:
        return ::mkdir(name.constData(), 0755) == 0;
    case OddFile::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    }
    return false;
}

/// The run-time error number of `operation`, or nothing when it has not ended after `limit`.
/// A call stuck opening a FIFO at `fifo` is then set free (by opening the FIFO's other end), so
/// that a test which would hang fails instead.
template <typename F>
std::optional<int> errorWithin(std::chrono::milliseconds limit, const QString& fifo, F operation)
{
    std::packaged_task<int()> task([&] {
        try {
            operation();
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    });
    auto result = task.get_future();
    std::thread worker(std::move(task));
    const bool ended = result.wait_for(limit) == std::future_status::ready;
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    worker.join();
    if (!ended)
        return std::nullopt;
    return result.get();
}

} // namespace virn::testing
