/*
 * Writes a file under a temporary name beside its target and gives it the target's name only on
 * commit. The constructor creates the temporary and sets its permissions, write appends, and
 * commit syncs, closes and moves it to the target. The destructor removes the temporary unless it
 * was placed. The first error is kept in m_error, and after it every write or commit returns false
 * at once.
 */
#include "outputfile.h"

#include "nametaken.h"
#include "newname.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virn {

namespace {

mode_t newFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and then restored; with mask 022
    // the mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The permissions the finished file gets when the caller names none.
mode_t defaultMode(const QByteArray& target, OutputFile::Placement placement)
{
    struct stat status
    {
    };
    // Replacing a regular file keeps that file's permissions; anything else, or no file at all,
    // gets the default mode for a new file.
    if (placement == OutputFile::Placement::Replace && ::stat(target.constData(), &status) == 0 &&
        S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    return newFileMode();
}

// Flushes the folder of `path` to the disk, so that a new name in it lasts.
void syncFolderOf(const QByteArray& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

OutputFile::OutputFile(const QString& target, Placement placement, std::optional<mode_t> mode)
    : m_target(QFile::encodeName(target)), m_placement(placement)
{
    if (placement == Placement::NoReplace && isNameTaken(target)) {
        fail(EEXIST);
        return;
    }
    const mode_t permissions = mode ? *mode : defaultMode(m_target, placement);
    // mkostemp replaces the six X with a unique suffix and creates the file exclusively, in the
    // target's folder, so the later rename stays within one file system.
    QByteArray temporary = m_target + ".new-XXXXXX";
    m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        fail(errno);
        return;
    }
    m_temporary = temporary;
    if (::fchmod(m_fd, permissions) != 0)
        fail(errno);
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_placed && !m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

bool OutputFile::fail(int error)
{
    if (m_error == 0)
        m_error = error;
    return false;
}

bool OutputFile::write(const QByteArray& bytes)
{
    if (m_error != 0)
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : EIO);
        done += written;
    }
    return true;
}

bool OutputFile::commit()
{
    if (m_error != 0)
        return false;
    // The data reach the disk before the name does, whoever wrote them through the name.
    if (::fsync(m_fd) != 0)
        return fail(errno);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        return fail(errno);
    if (const int error =
            newname::moveName(m_temporary, m_target, m_placement == Placement::Replace))
        return fail(error);
    m_placed = true;
    // A failure to sync the folder is ignored, because the file is already in place by then.
    syncFolderOf(m_target);
    return true;
}

} // namespace virn
