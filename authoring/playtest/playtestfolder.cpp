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
    // Raised here, the errors of a file that is no quest name the file given, not the link the
    // engine opens.
    questtable::detectFormat(path);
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
