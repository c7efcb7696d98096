#include "editorlock.h"

#include <QDir>
#include <QLockFile>

namespace virn::launcher {

namespace {

// Long enough for another launcher to look at the lock and let it go again.
constexpr int kTakeWaitMs = 2000;

std::unique_ptr<QLockFile> lockOf(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kEditorLockFile));
    // Only a process that is gone makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

EditorLock::EditorLock(const QString& folder) : m_lock(lockOf(folder)) {}

EditorLock::~EditorLock() = default;

bool EditorLock::take()
{
    return m_lock->tryLock(kTakeWaitMs);
}

bool EditorLock::isHeld(const QString& folder)
{
    const std::unique_ptr<QLockFile> lock = lockOf(folder);
    if (lock->tryLock(0)) {
        lock->unlock();
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

} // namespace virn::launcher
