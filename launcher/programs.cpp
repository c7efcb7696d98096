#include "programs.h"

#include "questlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace virn::launcher {

namespace {

QProcess& prepare(QProcess& process, const QString& program, const QString& folder)
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        throw LauncherError(
            QStringLiteral("Не найдена программа «%1». Проверьте, что Virn установлен полностью.")
                .arg(program));
    process.setProgram(path);
    process.setArguments({});
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    return process;
}

LauncherError notStarted(const QString& program, const QProcess& process)
{
    return LauncherError(
        QStringLiteral("Не удалось запустить «%1»: %2").arg(program, process.errorString()));
}

} // namespace

QString findProgram(const QString& program)
{
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(program));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

void SystemPrograms::start(const QString& program, const QString& folder)
{
    QProcess process;
    if (!prepare(process, program, folder).startDetached())
        throw notStarted(program, process);
}

int runProgram(const QString& program, const QString& folder)
{
    QProcess process;
    prepare(process, program, folder).start();
    if (!process.waitForStarted(-1))
        throw notStarted(program, process);
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
}

} // namespace virn::launcher
