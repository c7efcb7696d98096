#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace virn::launcher {

/// The name of the lock file in a quest's folder while the editor runs on that quest.
inline const QString kEditorLockFile = QStringLiteral(".virn-editor.lock");

/// The lock that says a quest is open in the editor, seen by every launcher: a lock file in the
/// quest's folder, held by the launcher process that runs the editor for as long as the editor
/// runs. It is stale once that process has gone, however it ended, and is then taken over; its
/// age alone never makes it stale, since an author may edit for hours.
class EditorLock
{
public:
    explicit EditorLock(const QString& folder);
    /// Gives the lock up when it was taken.
    ~EditorLock();
    EditorLock(const EditorLock&) = delete;
    EditorLock& operator=(const EditorLock&) = delete;

    /// Takes the lock, waiting a moment for a launcher that only looks at it; false when a
    /// running process holds it or the lock file cannot be made.
    bool take();

    /// True when a running process holds the lock of the quest in `folder`. A stale lock is
    /// removed on the way; a folder in which no lock can be made holds none.
    static bool isHeld(const QString& folder);

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace virn::launcher
