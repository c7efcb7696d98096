#pragma once
// Helpers of the launcher's tests: quest folders made of real files in a temporary folder.

#include "questtable.h"
#include "temporaryquestfile.h"
#include "testhelpers.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>
#include <sys/stat.h>

namespace virn::testing {

/// Makes the quest file `file` (its folder too) with one room for each title, in order.
inline void makeQuestFile(const QString& file, const QStringList& titles)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw std::runtime_error("cannot make the quest's folder");
    createQuestFile(file);
    SQLite::Database db(QFile::encodeName(file).toStdString(), SQLite::OPEN_READWRITE);
    for (const QString& title : titles) {
        SQLite::Statement insert(db, "INSERT INTO virn (capt, hist, q1, q2, q3, q4) "
                                     "VALUES (?, 'История', 'Идти', 'non', 'non', 'non')");
        insert.bind(1, title.toStdString());
        insert.exec();
    }
}

/// Makes the folder `folder` with a quest file holding one room for each title.
inline QString makeQuest(const QString& folder, const QStringList& titles)
{
    makeQuestFile(QDir(folder).filePath(questtable::kFileName), titles);
    return folder;
}

/// Makes a real FIFO at `path`, its folder too: a reader that opens it blocks.
inline void makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkfifo(QFile::encodeName(path).constData(), 0644) != 0)
        throw std::runtime_error("cannot make a FIFO");
}

/// A file's bytes and time of last change, to show that it was left as it was.
struct FileState
{
    QByteArray bytes;
    qint64 modified = 0;
    QFile::Permissions permissions;

    static FileState of(const QString& path)
    {
        const QFileInfo info(path);
        FileState state;
        QFile file(path);
        // Only a regular file is read: opening a FIFO would wait for a writer.
        if (info.isFile() && file.open(QIODevice::ReadOnly))
            state.bytes = file.readAll();
        state.modified = info.lastModified().toMSecsSinceEpoch();
        state.permissions = info.permissions();
        return state;
    }
    bool operator==(const FileState&) const = default;
};

/// Makes `path` (a file or a folder) read-only for everybody, as an installed file is.
inline void makeReadOnly(const QString& path, bool folder)
{
    QFile::setPermissions(path, folder ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                             QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                                       : QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace virn::testing
