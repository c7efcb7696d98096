/*
 * Turns a burst of directory changes into one changed() signal: each directoryChanged from the
 * watcher restarts a single-shot timer, and changed() fires only when that timer runs out. watch()
 * makes the watcher's folders exactly the list given, removing and adding only the difference.
 */
#include "folderwatch.h"

#include <QFileSystemWatcher>
#include <QTimer>

namespace virn::launcher {

namespace {

constexpr int kSettleMs = 200;

} // namespace

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    // start() restarts a timer that is already running, so changes 50 ms apart give one changed()
    // 200 ms after the last of them.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle,
            qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, &FolderWatch::changed);
}

void FolderWatch::watch(const QStringList& folders)
{
    const QStringList watched = m_watcher->directories();
    QStringList gone;
    for (const QString& folder : watched) {
        if (!folders.contains(folder))
            gone << folder;
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString& folder : folders) {
        if (!watched.contains(folder))
            added << folder;
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

} // namespace virn::launcher
