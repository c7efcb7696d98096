#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace virn::testing {

/// What one run of the real virnquest printed, and its exit status (-1 after a crash).
struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

enum class Rights
{
    Own,
    /// For root, who writes anywhere, the program runs without the rights that pass over a
    /// file's permissions, so that a folder's rights hold. It stays root and reaches the program
    /// and the folders wherever they are, a private clone in /root too.
    Unprivileged,
};

/// Runs the real program (VIRN_QUEST_PROGRAM) in `folder` and waits for it to end.
ProgramRun
virnquest(const QStringList& arguments, const QString& folder, Rights rights = Rights::Own,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace virn::testing
