/*
 * Turns QuestEntry values into what the launcher shows: the full list (the library plus folders
 * the user opened), the text and style of a row's title and place, a quest's name in messages, and
 * the folders to watch for changes. listedQuests goes through listLibrary and so may write markers
 * into the user's folders; the other functions only read entries and paths.
 */
#include "questlisting.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace virn::launcher {

namespace {

// True when `path` lies directly in the folder `root`.
bool under(const QString& path, const QString& root)
{
    // Compares the parent of `path` with `root`, both made absolute and cleaned. An origin
    // "/usr/share/virn/quests/demo" lies under "/usr/share/virn/quests"; a folder one level deeper
    // does not.
    return !path.isEmpty() && QDir::cleanPath(QFileInfo(path).absolutePath()) ==
                                  QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

} // namespace

std::vector<QuestEntry> listedQuests(const QString& userRoot, const QString& installedRoot,
                                     const QStringList& opened)
{
    std::vector<QuestEntry> quests = listLibrary(userRoot, installedRoot);
    // Opened folders follow the library in the order given, each added only when no listed entry
    // has the same absolute path, so an opened installed quest is not shown twice.
    for (const QString& folder : opened) {
        if (!isListed(quests, folder))
            quests.push_back(readQuestEntry(folder, QuestPlace::Elsewhere));
    }
    return quests;
}

bool isListed(const std::vector<QuestEntry>& quests, const QString& folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    // An exact string match with the absolute path that readQuestEntry stores.
    return std::any_of(quests.begin(), quests.end(),
                       [&](const QuestEntry& quest) { return quest.folder == absolute; });
}

bool hasTitle(const QuestEntry& quest)
{
    // True exactly when shownTitle returns the quest's own title.
    return quest.readable && quest.roomCount > 0 && !quest.title.trimmed().isEmpty();
}

QString shownTitle(const QuestEntry& quest)
{
    // Unreadable first, then no rooms, then a blank title.
    if (!quest.readable)
        return QStringLiteral("не читается");
    if (quest.roomCount == 0)
        return QStringLiteral("(нет комнат)");
    return quest.title.trimmed().isEmpty() ? QStringLiteral("(без названия)") : quest.title;
}

QString shownPlace(const QuestEntry& quest, const QString& installedRoot)
{
    switch (quest.place) {
    case QuestPlace::User:
        // No origin: a quest of the user's own. An origin directly in the installed root marks a
        // copy of an installed quest; any other origin marks a copy of some other quest.
        if (quest.origin.isEmpty())
            return QStringLiteral("мои квесты");
        return under(quest.origin, installedRoot) ? QStringLiteral("мои, из установленных")
                                                  : QStringLiteral("мои, копия");
    case QuestPlace::Installed:
        return QStringLiteral("установлен");
    case QuestPlace::Elsewhere:
        return QStringLiteral("открыт из папки");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString namedInText(const QuestEntry& quest)
{
    // Only the folder name when the title is unreadable, blank or the same as the folder name: a
    // title "demo" in folder "demo" gives «demo»; otherwise «Title» (папка «demo»).
    if (!quest.readable || quest.title.trimmed().isEmpty() || quest.title == quest.name())
        return QStringLiteral("«%1»").arg(quest.name());
    return QStringLiteral("«%1» (папка «%2»)").arg(quest.title, quest.name());
}

QStringList watchedFolders(const std::vector<QuestEntry>& quests, const QString& userRoot,
                           const QString& installedRoot)
{
    QStringList folders;
    for (const QString& root : {userRoot, installedRoot}) {
        // A root is watched only when it exists as a folder.
        if (QFileInfo(root).isDir())
            folders << QFileInfo(root).absoluteFilePath();
    }
    for (const QuestEntry& quest : quests) {
        if (QFileInfo(quest.folder).isDir())
            folders << quest.folder;
    }
    // Both roots and quest folders are absolute paths, so the same folder given twice, for example
    // the same root passed as both arguments, is watched only once.
    folders.removeDuplicates();
    return folders;
}

} // namespace virn::launcher
