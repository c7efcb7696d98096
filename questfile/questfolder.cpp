#include "questfolder.h"

#include "questtable.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace virn {

QuestFolder::QuestFolder(const QString& file, Use use)
{
    // Raised here, the errors of a file that is no quest name the file given, not its stand-in.
    questtable::detectFormat(file);
    const QFileInfo info(file);
    if (use == Use::OwnWhenNamed && info.fileName() == questtable::kFileName) {
        m_path = info.absolutePath();
        return;
    }
    const auto notMade = [] {
        return err::writeFailed(questtable::kFileName,
                                QStringLiteral("не удалось создать временную папку."));
    };
    m_private =
        std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("virn-XXXXXX")));
    if (!m_private->isValid())
        throw notMade();
    const QString standIn = m_private->filePath(questtable::kFileName);
    // The link leads to the file itself, not to a link on the way, so that it stays valid
    // wherever it is read from.
    if (!QFile::link(info.canonicalFilePath(), standIn)) {
        if (!QFile::copy(file, standIn))
            throw notMade();
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::ReadUser);
    }
    m_path = m_private->path();
}

QuestFolder::~QuestFolder() = default;

QString QuestFolder::filePath() const
{
    return QDir(m_path).filePath(questtable::kFileName);
}

} // namespace virn
