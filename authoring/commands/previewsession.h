#pragma once

#include "previewserver.h"
#include "quest.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

namespace virn::authoring {

/// A live preview of one quest text file: reads it whenever it is saved and hands the page
/// server what the open pages show. Three server-sent events carry it, each JSON with the
/// update's serial "v":
///   quest  {"v":N,"quest":QUEST}               the quest as webQuestJson writes it
///   fault  {"v":N,"fault":{"line":L,"text":T}}  the text cannot be read (L 0 when unknown)
///   map    {"v":N,"svg":SVG}                   the quest's map as `map` draws it, as text
/// A quest and a fault replace each other; the map follows its quest.
class PreviewSession
{
public:
    /// `startRoom`: the room that a new game begins with, as --start sets it.
    PreviewSession(QString questTextPath, int startRoom, PreviewServer& server);

    /// Reads the file once and starts following it.
    void start();

    /// The outcome of the last reading: empty when it was read, otherwise why not (Russian,
    /// with the line).
    const QString& lastError() const { return m_error; }
    int roomCount() const { return m_roomCount; }

private:
    void reread();
    void setPage(const Quest& quest, int start, const QByteArray& serial);
    /// Puts the file's watch on the file that the path names now.
    void watchAgain();

    QString m_path;
    int m_startRoom;
    PreviewServer& m_server;
    QFileSystemWatcher m_watcher;
    /// The file under the watch (device and inode): the path may name another one by now.
    quint64 m_watchedDevice = 0;
    quint64 m_watchedInode = 0;
    QTimer m_settle;
    QByteArray m_lastText;
    bool m_read = false;
    bool m_emptyAgain = false; ///< found empty: the next reading tells the page, still empty
    bool m_pageSet = false;
    unsigned long long m_serial = 0;
    QString m_error;
    int m_roomCount = 0;
};

} // namespace virn::authoring
