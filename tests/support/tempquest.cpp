/*
 * Implements the test folders and the quest file inside them. CurrentFolder saves the working
 * directory, switches to the given path and restores the saved one when destroyed. TempQuestDir
 * makes a temporary folder and, for Entry::Enter, owns a CurrentFolder for it. It creates or edits
 * `data.mdb` through SQLite. Before main runs, a static initializer gives jetfile the build tree's
 * reader program.
 */
#include "tempquest.h"

#include "jetreader.h"
#include "questtable.h"
#include "temporaryquestfile.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace virn::testing {

CurrentFolder::CurrentFolder(const QString& path) : m_previous(QDir::currentPath())
{
    // m_previous is already saved at this point, so a failed switch throws before any test runs in
    // the wrong folder.
    if (!QDir::setCurrent(path))
        throw std::runtime_error("cannot enter " + path.toStdString());
}

CurrentFolder::~CurrentFolder()
{
    QDir::setCurrent(m_previous);
}

TempQuestDir::TempQuestDir(Entry entry)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    if (entry == Entry::Enter)
        m_current = std::make_unique<CurrentFolder>(m_dir.path());
}

// m_current is declared after m_dir, so it is destroyed first: the old directory comes back before
// QTemporaryDir deletes the folder.
TempQuestDir::~TempQuestDir() = default;

QString TempQuestDir::path() const
{
    return m_dir.path();
}

QString TempQuestDir::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

void TempQuestDir::createQuest(const QString& sql)
{
    createQuestFile(filePath());
    // An empty `sql` leaves the fresh table without rows.
    if (!sql.isEmpty())
        execute(sql);
}

void TempQuestDir::execute(const QString& sql)
{
    // OPEN_READWRITE without OPEN_CREATE makes SQLiteCpp throw when the file is missing. The
    // connection closes when `db` leaves scope.
    SQLite::Database db(QFile::encodeName(filePath()).toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql.toStdString());
}

namespace {

// The tests and benchmarks lie elsewhere than the programs: they start the reader program of
// the build tree by its path, before their main() runs.
const bool kReaderProgramSet = [] {
    jetfile::detail::setReaderProgram(QStringLiteral(VIRN_JETREAD_PROGRAM));
    return true;
}();

} // namespace

QString fixtureDir()
{
    return QStringLiteral(VIRN_FIXTURE_DIR);
}

} // namespace virn::testing
