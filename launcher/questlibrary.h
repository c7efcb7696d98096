#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace virn {
class QuestFolder;
}

namespace virn::launcher {

/// A failure of the launcher's own work, with the Russian text that the user is shown.
class LauncherError : public std::runtime_error
{
public:
    explicit LauncherError(const QString& message);
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

/// Where a listed quest lies.
enum class QuestPlace
{
    User,      ///< in the user's own quest folder
    Installed, ///< installed with the programs: played in place, copied before it is edited
    Elsewhere, ///< a folder the user opened
};

/// One quest as the launcher lists it: a folder holding data.mdb, with what its file tells of it.
struct QuestEntry
{
    QString folder; ///< absolute path
    QuestPlace place = QuestPlace::User;
    bool readable = false; ///< the file is a quest and `title`, `roomCount` were read from it
    QString title;         ///< the first room's title
    int roomCount = 0;
    QString problem; ///< why the file is not readable as a quest, in Russian
    /// For a copy made for editing: the folder of the quest it was copied from; else empty.
    QString origin;

    QString name() const;
    QString filePath() const;
};

/// What a quest file holds at a glance: the first room's title and the number of rooms.
struct QuestSummary
{
    QString title;
    int roomCount = 0;
};

/// Reads the summary of the quest file at `path` with the programs' own readers, read-only.
/// Something that is not a regular file (a folder, a FIFO, a device) is never opened. Raises
/// LauncherError when the file is missing or no quest.
QuestSummary readSummary(const QString& path);

/// The quest in `folder`, read as far as its file allows; never raises.
QuestEntry readQuestEntry(const QString& folder, QuestPlace place);

/// Every quest under `root` (its folders that hold a data.mdb), ordered by folder name, each
/// with the origin its marker names.
std::vector<QuestEntry> listQuests(const QString& root, QuestPlace place);

/// The name of the marker file in each quest folder that the launcher makes: for a copy made
/// for editing one line, the absolute path of the folder it was copied from; empty for a quest
/// of the user's own.
inline const QString kOriginFile = QStringLiteral(".virn-origin");

/// Each quest once: the user's quests, then the installed ones of which the user has no copy.
/// A user's folder without a marker was made by an earlier version: when it bears the name of
/// an installed quest it is the copy made of it (the demo of the first start), counts as that
/// quest's copy and gets its marker, so that it stays one when renamed.
std::vector<QuestEntry> listLibrary(const QString& userRoot, const QString& installedRoot);

/// The user's copy of the quest in `originFolder` under `userRoot`, as listLibrary() finds it;
/// empty when there is none.
QString findUserCopy(const QString& originFolder, const QString& userRoot,
                     const QString& installedRoot);

/// The user's quest folder, $XDG_DATA_HOME/virn/quests.
QString userQuestRoot();
/// The folder of the quests installed with the programs; VIRN_INSTALLED_QUESTS overrides it.
QString installedQuestRoot();

/// Makes the user's quest folder `userRoot` when it does not exist yet, with a copy of the
/// installed demo quest in it. An existing folder is left as it is. Raises LauncherError when
/// the folder cannot be made.
void prepareUserRoot(const QString& userRoot, const QString& installedRoot);

/// Copies the quest file of `quest` into a new folder under `userRoot`, named after its own
/// folder (with " (2)", " (3)" ... when taken), writable by the user, with the marker that
/// names where it came from. Returns the new folder.
QString copyToUserRoot(const QuestEntry& quest, const QString& userRoot);

/// Why `name` cannot name a new quest folder under `root`, in Russian; empty when it can.
QString checkNewQuestName(const QString& root, const QString& name);
/// Makes the folder of a new quest named `name` under `root`, with its marker and its quest file:
/// one room, titled `name`, for the editor to fill in (its choices and secret action "non").
/// Returns the folder; raises LauncherError with the reason of checkNewQuestName() or of the file
/// system, having left nothing behind.
QString createQuest(const QString& root, const QString& name);

/// Gives the folder of the user's quest `quest` the name `name`, checked as a new quest's name
/// is (checkNewQuestName) in the same folder. Returns the new folder; raises LauncherError with
/// the reason. The same name again changes nothing.
QString renameQuest(const QuestEntry& quest, const QString& name);

/// Moves the folder of the user's quest `quest` into the desktop's trash; raises LauncherError
/// when that cannot be done (the folder is then left as it was).
void trashQuest(const QuestEntry& quest);

/// The folder in which the player plays the quest file `file` named on the command line: its own
/// folder when it is named data.mdb, else a private folder in which data.mdb leads to it, removed
/// with the object (QuestFolder). The file itself is never changed. Raises LauncherError when the
/// file is missing or no quest, or the private folder cannot be made.
std::unique_ptr<QuestFolder> playFolder(const QString& file);

} // namespace virn::launcher
