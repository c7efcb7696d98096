/*
 * Gives finished files their names without overwriting anything. addName prefers a hard link and
 * falls back to copyFile, which creates the target exclusively and syncs it. moveName uses rename
 * when replacing; otherwise it uses the atomic no-replace rename, falling back to addName followed
 * by unlinking the source. Each returns 0 or an errno value, and ioReason turns such a value into
 * the text an error shows; isSameFile compares device and inode after following links.
 */
#include "newname.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virn::newname {

namespace {

// Copies `from` to the new file `to` (which must not exist). Returns false with errno set on
// failure, having removed what it made.
bool copyFile(const QByteArray& from, const QByteArray& to, mode_t mode)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL fails on any existing name, a symbolic link included, wherever it points.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    bool ok = true;
    char buffer[65536];
    // A read of 0 bytes ends the copy; a read interrupted by a signal is retried, and any other
    // read error stops it.
    for (ssize_t n; ok && (n = ::read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t written = ::write(out, buffer + done, size_t(n - done));
            // A write of zero bytes fails the copy, since done would never advance; after a short
            // write the loop continues from where it stopped.
            ok = written > 0 || (written < 0 && errno == EINTR);
            done += std::max<ssize_t>(written, 0);
        }
    }
    ok = ok && ::fsync(out) == 0;
    // errno is saved before close and unlink, so the caller sees the cause of the failure and not
    // what the cleanup left.
    const int error = errno;
    ::close(out);
    ::close(in);
    if (!ok)
        ::unlink(to.constData());
    errno = error;
    return ok;
}

} // namespace

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool isSameFile(const QString& a, const QString& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString ioReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске нет места.");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в папку.");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения.");
    case ENOENT:
        return QStringLiteral("папки нет.");
    case ENOTDIR:
        return QStringLiteral("в пути к файлу вместо папки стоит файл.");
    case EEXIST:
        return QStringLiteral("файл уже существует.");
    case EISDIR:
        return QStringLiteral("это папка.");
    default:
        return QStringLiteral("ошибка ввода-вывода.");
    }
}

int addName(const QByteArray& from, const QByteArray& to, mode_t mode)
{
    if (::link(from.constData(), to.constData()) == 0)
        return 0;
    // Only errors showing that the file system cannot link here (not permitted, unsupported, too
    // many links, no such call) lead to the copy; EEXIST and the rest are returned as they are.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
        return errno;
    return copyFile(from, to, mode) ? 0 : errno;
}

int moveName(const QByteArray& from, const QByteArray& to, bool replace)
{
    if (replace)
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the no-replace form is not supported here; other errors, EEXIST among
    // them, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the atomic form: a hard link (or an exclusive copy) fails as well
    // when `to` exists.
    struct stat status
    {
    };
    if (::stat(from.constData(), &status) != 0)
        return errno;
    if (const int error = addName(from, to, status.st_mode & 07777))
        return error;
    ::unlink(from.constData());
    return 0;
}

} // namespace virn::newname
