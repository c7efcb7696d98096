/*
 * Makes a quest file reachable under the shared quest file name: the constructor links it into the
 * folder m_dir and makes that folder current, and the destructor makes the previous folder current
 * again.
 */
#include "playtestfolder.h"

#include "questtable.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace virn::playtest {

QuestFolder::QuestFolder(const QString& path) : m_previous(QDir::currentPath())
{
    const QFileInfo info(path);
    if (!info.exists())
        throw err::fileNotFound(info.fileName());
    if (!m_dir.isValid() ||
        !QFile::link(info.absoluteFilePath(), m_dir.filePath(questtable::kFileName)) ||
        !QDir::setCurrent(m_dir.path()))
        throw err::writeFailed(questtable::kFileName,
                               QStringLiteral("не удалось создать временную папку."));
}

QuestFolder::~QuestFolder()
{
    QDir::setCurrent(m_previous);
}

} // namespace virn::playtest
