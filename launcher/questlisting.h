#pragma once

#include "questlibrary.h"

#include <QString>
#include <QStringList>

#include <vector>

// Which quests a launcher window lists and how their rows and its messages name them; no
// widget, so that the rules are tested without a window.
namespace virn::launcher {

/// The quests of the library (listLibrary()), then the folders opened in this run that it does
/// not hold, each once, in the order they were opened.
std::vector<QuestEntry> listedQuests(const QString& userRoot, const QString& installedRoot,
                                     const QStringList& opened);

/// True when `folder` is one of `quests`.
bool isListed(const std::vector<QuestEntry>& quests, const QString& folder);

/// The quest as its row's title shows it: its first room's title, else a word on why there is
/// none.
QString shownTitle(const QuestEntry& quest);
/// True when the row shows a real title (it stands out), not a word in its place.
bool hasTitle(const QuestEntry& quest);
/// Where the quest lies, as its row says: the user's own, a copy (of an installed quest or of
/// another), installed, or opened from a folder.
QString shownPlace(const QuestEntry& quest, const QString& installedRoot);
/// The quest named in a question or a message: its title and its folder's name, or the folder's
/// name alone when the title says nothing more.
QString namedInText(const QuestEntry& quest);

/// The folders to watch so that the list follows them: the roots (the quests in them come and
/// go) and each listed quest's folder (its data.mdb comes and goes). Only folders that exist.
QStringList watchedFolders(const std::vector<QuestEntry>& quests, const QString& userRoot,
                           const QString& installedRoot);

} // namespace virn::launcher
