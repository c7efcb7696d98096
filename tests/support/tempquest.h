#pragma once

#include <QString>
#include <QTemporaryDir>

#include "qtprinters.h"

#include <memory>

namespace virn::testing {

/// Makes `path` the current directory while it lives; the previous one comes back after.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString& path);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_previous;
};

/// A fresh folder for one test, benchmark or fuzz target, removed with everything in it when
/// it goes. By default it is the current directory while it lives, so the programs' relative
/// `data.mdb` is the file inside it; the old directory comes back after.
class TempQuestDir
{
public:
    enum class Entry
    {
        Enter,  ///< the current directory while it lives
        StayOut ///< left to the caller (CurrentFolder enters it for a while)
    };

    explicit TempQuestDir(Entry entry = Entry::Enter);
    ~TempQuestDir();
    TempQuestDir(const TempQuestDir&) = delete;
    TempQuestDir& operator=(const TempQuestDir&) = delete;

    /// The folder's absolute path.
    QString path() const;
    /// The absolute path of a file inside the folder (`data.mdb` by default).
    QString filePath(const QString& name = QStringLiteral("data.mdb")) const;

    /// Makes `data.mdb` with the table `virn` and runs `sql` on it (inserts, usually).
    void createQuest(const QString& sql = {});
    /// Runs `sql` on an existing quest file, as another program would.
    void execute(const QString& sql);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CurrentFolder> m_current;
};

/// The folder of the test fixtures (`tests/fixtures` in the project).
QString fixtureDir();

} // namespace virn::testing
