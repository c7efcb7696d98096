#include "virnquestrun.h"

#include <QProcess>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace virn::testing {

namespace {

// Takes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from this process for good: out of the
// bounding set, so that the program run next does not get them back, and out of the sets it
// holds and hands on. Runs between fork and exec; ends the child with 99 when it cannot.
void dropFileRightsOverride()
{
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1 &&
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
            ::_exit(99);
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        ::_exit(99);
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        const unsigned bit = 1U << (capability % 32);
        auto& set = data[capability / 32];
        set.effective &= ~bit;
        set.permitted &= ~bit;
        set.inheritable &= ~bit;
    }
    if (::syscall(SYS_capset, &header, data) != 0)
        ::_exit(99);
}

} // namespace

ProgramRun virnquest(const QStringList& arguments, const QString& folder, Rights rights,
                     const QProcessEnvironment& environment)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    if (rights == Rights::Unprivileged && ::geteuid() == 0)
        process.setChildProcessModifier(dropFileRightsOverride);
    process.start(QStringLiteral(VIRN_QUEST_PROGRAM), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace virn::testing
