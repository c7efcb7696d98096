/*
 * Finds and starts the quest programs. findProgram looks beside the running executable first and
 * then on the search path. prepare() sets up a QProcess the same way for both ways of starting,
 * and throws LauncherError when the program is not found. SystemPrograms::start detaches the
 * program and follows it through a pidfd, while runProgram waits for it and returns its exit
 * status.
 */
#include "programs.h"

#include "questlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace virn::launcher {

namespace {

QProcess& prepare(QProcess& process, const QString& program, const QString& folder,
                  const QStringList& arguments = {})
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        throw LauncherError(
            QStringLiteral("Не найдена программа «%1». Проверьте, что Virn установлен полностью.")
                .arg(program));
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // The program writes straight to the launcher's own output and error streams.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    return process;
}

LauncherError notStarted(const QString& program, const QProcess& process)
{
    return LauncherError(
        QStringLiteral("Не удалось запустить «%1»: %2").arg(program, process.errorString()));
}

// A started program followed through a pidfd, which refers to that process alone even after
// its number is given to another one; it reads as ended once the process has ended.
class PidfdStarted : public Started
{
public:
    // The raw syscall returns -1 on failure, and that descriptor then makes running() report
    // false.
    explicit PidfdStarted(qint64 pid) : m_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~PidfdStarted() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PidfdStarted(const PidfdStarted&) = delete;
    PidfdStarted& operator=(const PidfdStarted&) = delete;

    bool running() const override
    {
        if (m_fd < 0)
            return false;
        pollfd ended{m_fd, POLLIN, 0};
        // With a zero timeout, poll returns 0 while the pidfd has no event, that is, while the
        // process runs; an ended process or a failed poll reads as not running.
        return ::poll(&ended, 1, 0) == 0;
    }

private:
    int m_fd;
};

} // namespace

QString findProgram(const QString& program)
{
    // A program beside the launcher wins over one on the search path.
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(program));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

std::unique_ptr<Started> SystemPrograms::start(const QString& program, const QString& folder,
                                               const QStringList& arguments)
{
    QProcess process;
    qint64 pid = 0;
    if (!prepare(process, program, folder, arguments).startDetached(&pid))
        throw notStarted(program, process);
    return std::make_unique<PidfdStarted>(pid);
}

int runProgram(const QString& program, const QString& folder)
{
    QProcess process;
    prepare(process, program, folder).start();
    // With -1 there is no time limit for starting or, below, for finishing.
    if (!process.waitForStarted(-1))
        throw notStarted(program, process);
    process.waitForFinished(-1);
    // A crashed program gives exit status 1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
}

} // namespace virn::launcher
