/*
 * Runs the built virnquest program as a child process in a chosen folder and environment, and
 * returns its exit status with everything it printed. When root asks for Rights::Unprivileged, a
 * hook that runs in the child between fork and exec gives up the right to override file
 * permissions, and the child exits with 99 if it cannot.
 */
#include "virnquestrun.h"

#include "filerights.h"

#include <QProcess>

#include <unistd.h>

namespace virn::testing {

namespace {

// Between fork and exec: a child that cannot give the rights up ends with 99.
void runWithoutFileRightsOverride()
{
    // _exit leaves at once, without running atexit handlers or flushing stdio buffers inherited
    // from the parent. Only that kind of exit is fit between fork and exec.
    if (!dropFileRightsOverride())
        ::_exit(99);
}

} // namespace

ProgramRun virnquest(const QStringList& arguments, const QString& folder, Rights rights,
                     const QProcessEnvironment& environment)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    // Only root holds the override. For any other user the child runs unchanged.
    if (rights == Rights::Unprivileged && ::geteuid() == 0)
        process.setChildProcessModifier(runWithoutFileRightsOverride);
    process.start(QStringLiteral(VIRN_QUEST_PROGRAM), arguments);
    process.waitForFinished(120000);
    // A crash maps to -1, so a status of 0 always means the program itself ended normally with
    // code 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace virn::testing
