#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace virn::launcher {

/// A program that the launcher started and follows until it ends.
class Started
{
public:
    Started() = default;
    virtual ~Started() = default;
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    /// True while the program runs.
    virtual bool running() const = 0;
};

/// The programs the launcher starts: the player `virn`, the editor `Virnedit`, and the
/// launcher itself for a quest file of another name than data.mdb.
class Programs
{
public:
    Programs() = default;
    virtual ~Programs() = default;
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;

    /// Starts `program` with `arguments` and `folder` as its working directory and returns at
    /// once; the program outlives the launcher. Raises LauncherError when it cannot be found
    /// or started.
    virtual std::unique_ptr<Started> start(const QString& program, const QString& folder,
                                           const QStringList& arguments) = 0;
};

/// The real programs, found beside the launcher first, then in PATH.
class SystemPrograms : public Programs
{
public:
    std::unique_ptr<Started> start(const QString& program, const QString& folder,
                                   const QStringList& arguments) override;
};

inline const QString kPlayer = QStringLiteral("virn");
inline const QString kEditor = QStringLiteral("Virnedit");
inline const QString kLauncher = QStringLiteral("virn-launcher");
/// The launcher's option that runs the editor in the working folder while holding that quest's
/// editor lock (EditorLock), so that every launcher sees the quest open until the editor ends.
inline const QString kRunEditorOption = QStringLiteral("--run-editor");

/// The path of `program` beside the launcher, else in PATH; empty when there is none.
QString findProgram(const QString& program);

/// Runs `program` in `folder` until it ends and returns its exit status; raises LauncherError
/// when it cannot be found or started.
int runProgram(const QString& program, const QString& folder);

} // namespace virn::launcher
