#pragma once

#include <QString>

namespace virn::launcher {

/// The programs the launcher starts: the player `virn` and the editor `Virnedit`.
class Programs
{
public:
    Programs() = default;
    virtual ~Programs() = default;
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;

    /// Starts `program` with `folder` as its working directory and returns at once; raises
    /// LauncherError when it cannot be found or started.
    virtual void start(const QString& program, const QString& folder) = 0;
};

/// The real programs, found beside the launcher first, then in PATH.
class SystemPrograms : public Programs
{
public:
    void start(const QString& program, const QString& folder) override;
};

inline const QString kPlayer = QStringLiteral("virn");
inline const QString kEditor = QStringLiteral("Virnedit");

/// The path of `program` beside the launcher, else in PATH; empty when there is none.
QString findProgram(const QString& program);

/// Runs `program` in `folder` until it ends and returns its exit status; raises LauncherError
/// when it cannot be found or started.
int runProgram(const QString& program, const QString& folder);

} // namespace virn::launcher
