#pragma once

#include <QString>
#include <QTemporaryDir>

#include "qtprinters.h"

#include <memory>

namespace virn::testing {

/// A fresh working folder for one test; while it lives it is the current directory, so the
/// programs' relative `data.mdb` is the file inside it. The old directory comes back after.
class TempQuestDir
{
public:
    TempQuestDir();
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
    QString m_previous;
};

/// The folder of the test fixtures (`tests/fixtures` in the project).
QString fixtureDir();

} // namespace virn::testing
