/*
 * Decides where the editor works on a quest. A quest the user may write is edited where it lies;
 * otherwise an existing user copy is reused, or a new copy is made, and the notice says why and
 * where.
 */
#include "editplace.h"

#include "questlisting.h"

#include <QDir>
#include <QFileInfo>

namespace virn::launcher {

bool editableInPlace(const QuestEntry& quest)
{
    if (quest.place == QuestPlace::Installed)
        return false;
    const QFileInfo file(quest.filePath());
    // The folder must be writable; the file may be missing, since it can then be created, but if
    // it exists it must be writable.
    return QFileInfo(quest.folder).isWritable() && (!file.exists() || file.isWritable());
}

EditPlace chooseEditPlace(const QuestEntry& quest, const QString& userRoot,
                          const QString& installedRoot)
{
    if (editableInPlace(quest))
        return {quest.folder, {}, false};
    const QString why =
        (quest.place == QuestPlace::Installed
             ? QStringLiteral("Квест %1 установлен вместе с программой, менять его нельзя.")
             : QStringLiteral("Квест %1 лежит в папке, которую нельзя менять."))
            .arg(namedInText(quest));
    // Reusing a copy leaves `copied` false; only the copy made below sets it.
    if (const QString copy = findUserCopy(quest.folder, userRoot, installedRoot); !copy.isEmpty())
        return {copy,
                why + QStringLiteral(" Редактор откроет вашу копию:\n%1")
                          .arg(QDir::toNativeSeparators(copy)),
                false};
    const QString copy = copyToUserRoot(quest, userRoot);
    return {copy,
            why + QStringLiteral(" Редактор откроет его копию в ваших квестах:\n%1")
                      .arg(QDir::toNativeSeparators(copy)),
            true};
}

} // namespace virn::launcher
