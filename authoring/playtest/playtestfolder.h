#pragma once

#include <QString>
#include <QTemporaryDir>

namespace virn::playtest {

/// While it lives, the working directory is a fresh folder whose data.mdb is the quest file, so
/// that the engine opens it as the player opens its data.mdb. Raises 3024 for a missing file.
class QuestFolder
{
public:
    explicit QuestFolder(const QString& path);
    ~QuestFolder();
    QuestFolder(const QuestFolder&) = delete;
    QuestFolder& operator=(const QuestFolder&) = delete;

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

} // namespace virn::playtest
