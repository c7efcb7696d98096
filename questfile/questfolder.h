#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace virn {

/// A folder in which a quest file is data.mdb, the name that the player and the engine open in
/// their working folder. The file is never changed: its own folder serves when it is named
/// data.mdb (unless a private folder is asked for); otherwise a private folder (mode 0700 in the
/// temporary folder), in which data.mdb is a symbolic link to the file, or a read-only copy of
/// it where no link can be made. A private folder is removed with this object.
class QuestFolder
{
public:
    enum class Use
    {
        OwnWhenNamed, ///< a file named data.mdb is used where it lies
        Private,      ///< always a private folder
    };

    /// Raises the run-time errors of questtable::detectFormat() when `file` is missing or no
    /// quest file (they name `file`), and 3051 naming data.mdb when the private folder cannot be
    /// made.
    explicit QuestFolder(const QString& file, Use use = Use::OwnWhenNamed);
    ~QuestFolder();
    QuestFolder(const QuestFolder&) = delete;
    QuestFolder& operator=(const QuestFolder&) = delete;

    /// The folder, absolute.
    QString path() const { return m_path; }
    /// Its data.mdb.
    QString filePath() const;
    /// True when the folder is a private one that lives only as long as this object.
    bool isPrivate() const { return m_private != nullptr; }

private:
    std::unique_ptr<QTemporaryDir> m_private;
    QString m_path;
};

} // namespace virn
