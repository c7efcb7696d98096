#include "tempquest.h"

#include "questtable.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace virn::testing {

TempQuestDir::TempQuestDir() : m_previous(QDir::currentPath())
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    QDir::setCurrent(m_dir.path());
}

TempQuestDir::~TempQuestDir()
{
    QDir::setCurrent(m_previous);
}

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
    questtable::createQuestFile(filePath());
    if (!sql.isEmpty())
        execute(sql);
}

void TempQuestDir::execute(const QString& sql)
{
    SQLite::Database db(QFile::encodeName(filePath()).toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql.toStdString());
}

QString fixtureDir()
{
    return QStringLiteral(VIRN_FIXTURE_DIR);
}

} // namespace virn::testing
