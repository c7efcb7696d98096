// Where a running live preview writes its address, and how others read it.
#include "previewaddress.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virn::authoring {

namespace {

// A reader refuses a larger file before reading it, and removal reads no more than this; an
// address line and a process id stay far below it.
constexpr qint64 kMaxFileSize = 4096;

// The per-user folder, made 0700 when missing; empty when there is none or it is not ours.
QString runtimeFolder()
{
    // When XDG_RUNTIME_DIR is unset or names no folder, Qt's runtime location is used instead;
    // with neither, no file is written or read.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        return {};
    QString folder = QDir(base).filePath(QStringLiteral("virn"));
    const QByteArray name = QFile::encodeName(folder);
    // An existing folder (EEXIST) passes and is then checked with lstat, which does not follow a
    // symlink: a link, a non-folder or a folder of another user gives an empty string.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return {};
    return folder;
}

// A preview's address: our own server on the loopback address, nothing else.
bool isPreviewAddress(const QString& address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]{1,5}/[A-Za-z0-9]{16,}/$"));
    return pattern.match(address).hasMatch();
}

} // namespace

QString previewAddressFile(const QString& questTextPath)
{
    // Empty when the quest file does not exist; otherwise two spellings of one file, relative or
    // through a link, give the same hash and so the same address file.
    const QString canonical = QFileInfo(questTextPath).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder).filePath(QStringLiteral("preview-%1.url").arg(QString::fromLatin1(hash)));
}

bool writePreviewAddress(const QString& questTextPath, const QString& address)
{
    const QString path = previewAddressFile(questTextPath);
    if (path.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary =
        target + "." + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    // Each line ends with a newline, so a reader's split gives the address, the process id and an
    // empty last piece.
    const QByteArray text = address.toUtf8() + "\n" + QByteArray::number(::getpid()) + "\n";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    ::close(fd);
    // O_EXCL above keeps an existing file at the random name from being reused. A short write
    // counts as failure, and rename replaces the target in one step, so a reader sees the old file
    // or the new one whole.
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

void removePreviewAddress(const QString& questTextPath)
{
    const QString path = previewAddressFile(questTextPath);
    if (path.isEmpty())
        return;
    // Only our own: a second preview of the same file may have written its address since.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.read(kMaxFileSize).split('\n');
    file.close();
    // The second line must equal this process's id in decimal, as writePreviewAddress writes it;
    // otherwise the file stays.
    if (lines.size() >= 2 && lines.at(1) == QByteArray::number(::getpid()))
        ::unlink(QFile::encodeName(path).constData());
}

std::optional<QString> runningPreviewAddress(const QString& questTextPath)
{
    const QString path = previewAddressFile(questTextPath);
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    // With O_NOFOLLOW, a symlink at the name fails to open, and the fstat checks apply to the very
    // file that is then read.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    QByteArray text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_size <= kMaxFileSize) {
        text.resize(static_cast<qsizetype>(info.st_size));
        if (::read(fd, text.data(), static_cast<size_t>(text.size())) != text.size())
            text.clear();
    }
    ::close(fd);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    const QString address = QString::fromUtf8(lines.at(0));
    bool isNumber = false;
    const qint64 pid = lines.at(1).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || !isPreviewAddress(address))
        return std::nullopt;
    // A preview that was killed leaves its file: its process is gone.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return std::nullopt;
    // Signal 0 only probes: a failure other than ESRCH, such as EPERM for a live process of
    // another user, keeps the address.
    return address;
}

QString playFromRoomAddress(const QString& address, int room)
{
    return address + QStringLiteral("?room=%1").arg(room);
}

} // namespace virn::authoring
