/*
 * Decides what opening a chosen path does, from the file system alone. A path that is not a
 * folder, including one that does not exist, is played as a file. A folder holding the quest file
 * name is listed. Otherwise the folder's .mdb files, sorted by name, decide: one is offered, none
 * or several lead to a refusal that says why.
 */
#include "openpath.h"

#include "nametaken.h"
#include "questtable.h"

#include <QDir>
#include <QFileInfo>

namespace virn::launcher {

OpenChoice chooseOpen(const QString& path)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    if (!info.isDir())
        return {OpenChoice::Kind::PlayFile, absolute, {}};
    const QDir folder(absolute);
    // isNameTaken is checked on the quest file name inside the folder, so that name alone makes
    // the folder a quest folder.
    if (isNameTaken(folder.filePath(questtable::kFileName)))
        return {OpenChoice::Kind::ListFolder, absolute, {}};
    const QString shown = QDir::toNativeSeparators(absolute);
    const QStringList files = folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    // Example: a folder with only intro.mdb offers intro.mdb; one with a.mdb and b.mdb is refused,
    // naming «a.mdb», «b.mdb».
    if (files.size() == 1)
        return {
            OpenChoice::Kind::OfferFile, folder.filePath(files.front()),
            QStringLiteral("В папке «%1» нет файла %2, но есть файл квеста «%3». Играть в него?")
                .arg(shown, questtable::kFileName, files.front())};
    if (files.isEmpty())
        return {OpenChoice::Kind::Refuse, absolute,
                QStringLiteral("В папке «%1» нет файла квеста: ни %2, ни другого файла .mdb.")
                    .arg(shown, questtable::kFileName)};
    return {OpenChoice::Kind::Refuse, absolute,
            QStringLiteral("В папке «%1» нет файла %2, но есть другие файлы квестов: «%3». "
                           "Выберите один из них.")
                .arg(shown, questtable::kFileName, files.join(QStringLiteral("», «")))};
}

} // namespace virn::launcher
