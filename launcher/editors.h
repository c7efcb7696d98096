#pragma once

#include <QString>

#include <map>
#include <memory>

namespace virn::launcher {

class Started;

/// The editors open on quests as a launcher window sees them: those it started, followed until
/// they end (from the moment they are started, before their lock is taken), and those that any
/// launcher runs, seen by the lock in the quest's folder (EditorLock).
class Editors
{
public:
    Editors();
    ~Editors();
    Editors(const Editors&) = delete;
    Editors& operator=(const Editors&) = delete;

    /// True while an editor runs on the quest in `folder`, however the folder is written.
    bool isOpen(const QString& folder);
    /// Follows `editor`, started on the quest in `folder`.
    void add(const QString& folder, std::unique_ptr<Started> editor);

private:
    std::map<QString, std::unique_ptr<Started>> m_started;
};

} // namespace virn::launcher
