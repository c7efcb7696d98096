#pragma once

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

namespace virn::launcher {

/// Watches folders for names that come, go or change, and says so once the changes have
/// settled: copying a quest in, or the editor writing one, is many changes in a row.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit FolderWatch(QObject* parent);

    /// Watches exactly `folders` from now on.
    void watch(const QStringList& folders);

signals:
    /// Something changed in a watched folder.
    void changed();

private:
    QFileSystemWatcher* m_watcher;
    QTimer* m_settle;
};

} // namespace virn::launcher
