/*
 * Keeps the launcher's library of quests: folders holding data.mdb under the user's quest folder
 * and under the installed one, each read into a QuestEntry and tied to the quest it was copied
 * from by a marker file, kOriginFile. listQuests reads one root, and listLibrary joins the two
 * roots so that each quest appears once, writing markers into unmarked user folders on the way;
 * findUserCopy searches its result. prepareUserRoot, copyToUserRoot and createQuest make a folder
 * first, then fill it, remove it again when filling fails, and write the marker last. RuntimeError
 * from the quest readers is turned into LauncherError, which carries the Russian text the user
 * sees.
 */
#include "questlibrary.h"

#include "nametaken.h"
#include "quest.h"
#include "questfile.h"
#include "questfolder.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "temporaryquestfile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#ifndef VIRN_INSTALLED_QUESTS_DIR
#error "VIRN_INSTALLED_QUESTS_DIR names the installed quests' folder"
#endif

namespace virn::launcher {

namespace {

// Compared with the UTF-8 size of a name, not its length in letters: 100 Cyrillic letters take 200
// bytes and pass, 130 take 260 and are refused.
constexpr int kMaxNameBytes = 255;
// readOrigin reads no more than this. A marker with no newline in that span is taken whole,
// because left(-1) keeps the entire text.
constexpr qint64 kMaxMarkerBytes = 16384; // a path, and room to spare
// The demo's folder name, used both under the installed root and under the user's root.
const QString kDemoFolder = QStringLiteral("demo");

// The permissions of a quest file the user may edit: that of a new file.
constexpr QFile::Permissions kUserFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                         QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

// readSummary is its only caller here, and it turns the RuntimeError this may raise into a
// LauncherError.
std::unique_ptr<RowSource> openRooms(const QString& path)
{
    return QuestFile::openPath(path).rows(questtable::kTableName);
}

// Copies the quest file `from` to `to` (which must not exist yet) as a file the user may edit.
void copyQuestFile(const QString& from, const QString& to)
{
    // QFile::copy refuses a destination that already exists, so nothing is overwritten; the
    // callers make the new folder just before calling this.
    QFile source(from);
    if (!source.copy(to))
        throw LauncherError(QStringLiteral("Не удалось скопировать файл квеста «%1» в «%2»: %3")
                                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                     source.errorString()));
    // Set after the copy, so the new file is writable by the user whatever permissions the
    // installed source carries.
    QFile::setPermissions(to, kUserFile);
}

// The same folder, however its path was written.
bool samePlace(const QString& a, const QString& b)
{
    // An empty `a` never matches, so a quest with no origin is never taken for anyone's copy.
    // cleanPath makes "/q/demo/" and "/q//demo" both "/q/demo"; symbolic links are not resolved.
    return !a.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

// The folder that the marker in `folder` names, or empty when there is no usable marker.
QString readOrigin(const QString& folder)
{
    const QString path = QDir(folder).filePath(kOriginFile);
    QFile marker(path);
    // isFile keeps a folder or special file bearing the marker's name from being opened.
    if (!QFileInfo(path).isFile() || !marker.open(QIODevice::ReadOnly))
        return {};
    QString line = QString::fromUtf8(marker.read(kMaxMarkerBytes));
    // Only the first line counts.
    line = line.left(line.indexOf(QLatin1Char('\n')));
    // A relative or empty line yields empty, so the empty marker of a quest of the user's own
    // reads as having no origin.
    return QDir::isAbsolutePath(line) ? QDir::cleanPath(line) : QString();
}

bool hasMarker(const QString& folder)
{
    // What counts is that the marker is there, not what it holds: an empty marker also keeps
    // listLibrary from matching the folder by name.
    return isNameTaken(QDir(folder).filePath(kOriginFile));
}

// Writes the marker saying that `folder` is a copy of the quest in `origin`, or, with no origin,
// that it is a quest of its own. A marker that cannot be written costs only the link to the
// original: the copy stays a quest of its own.
void writeOrigin(const QString& folder, const QString& origin)
{
    QFile marker(QDir(folder).filePath(kOriginFile));
    // Truncate drops any earlier line, so with no origin the marker is left empty. If the file
    // cannot be opened, nothing is written and no error is raised.
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate) && !origin.isEmpty())
        marker.write(QDir::cleanPath(origin).toUtf8() + '\n');
}

// Writes the quest file of a new quest: one room titled `title`, the rest as the editor fills a
// new room, with no choice and no secret action.
void writeFirstRoom(const QString& path, const QString& title)
{
    Room room;
    room.capt = title;
    room.hist = QString();
    room.captions.fill(questtable::kNoChoice);
    room.scripts.fill(QString());
    room.thing = questtable::kNoChoice;
    room.dthing = QString();
    // Errors here come as RuntimeError, which createQuest catches in order to remove the folder.
    TemporaryQuestFile file(path, TemporaryQuestFile::Placement::NoReplace);
    file.addRoom(std::nullopt, room);
    file.commit();
}

} // namespace

// The QString is kept beside what(), so message() returns the Russian text as given rather than a
// round trip through std::string.
LauncherError::LauncherError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

QString QuestEntry::name() const
{
    // The last part of the path: "/…/virn/quests/demo" gives "demo".
    return QFileInfo(folder).fileName();
}

QString QuestEntry::filePath() const
{
    return QDir(folder).filePath(questtable::kFileName);
}

QuestSummary readSummary(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    // Existence is checked before the file type, so a missing file gets its own message.
    if (!info.exists())
        throw LauncherError(QStringLiteral("Файл «%1» не найден.").arg(shown));
    // A FIFO or a device would block the reader or never end; a folder holds no rooms.
    if (!info.isFile())
        throw LauncherError(
            QStringLiteral("«%1» — не файл квеста: это не обычный файл.").arg(shown));
    try {
        std::unique_ptr<RowSource> rooms = openRooms(info.absoluteFilePath());
        const std::vector<qint64> keys = rooms->rowKeys();
        QuestSummary summary;
        // One room per row key; a file with three rows has roomCount 3.
        summary.roomCount = static_cast<int>(keys.size());
        // With no rows the title stays empty and roomCount is 0. A row with no "capt" field also
        // gives an empty title.
        if (!keys.empty())
            summary.title = rooms->field(keys.front(), QStringLiteral("capt")).value_or(QString());
        return summary;
    } catch (const RuntimeError& error) {
        throw LauncherError(QStringLiteral("Файл «%1» не читается как квест Virn.\n\n%2")
                                .arg(shown, error.description()));
    }
}

QuestEntry readQuestEntry(const QString& folder, QuestPlace place)
{
    QuestEntry quest;
    // Made absolute first, because entries are compared by this path (samePlace, isListed).
    quest.folder = QFileInfo(folder).absoluteFilePath();
    quest.place = place;
    try {
        const QuestSummary summary = readSummary(quest.filePath());
        quest.title = summary.title;
        quest.roomCount = summary.roomCount;
        quest.readable = true;
    } catch (const LauncherError& error) {
        quest.problem = error.message();
    }
    return quest;
}

std::vector<QuestEntry> listQuests(const QString& root, QuestPlace place)
{
    QStringList names;
    const QDir dir(root);
    // Only direct subfolders; without QDir::Hidden, dot-named folders are not listed, matching
    // checkNewQuestName, which forbids a leading dot.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (isNameTaken(QDir(dir.filePath(name)).filePath(questtable::kFileName)))
            names << name;
    }
    QCollator collator;
    // Numeric and case-insensitive order: "quest 2" comes before "Quest 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);

    std::vector<QuestEntry> quests;
    for (const QString& name : names) {
        quests.push_back(readQuestEntry(dir.filePath(name), place));
        quests.back().origin = readOrigin(quests.back().folder);
    }
    return quests;
}

std::vector<QuestEntry> listLibrary(const QString& userRoot, const QString& installedRoot)
{
    std::vector<QuestEntry> quests = listQuests(userRoot, QuestPlace::User);
    const std::vector<QuestEntry> installed = listQuests(installedRoot, QuestPlace::Installed);
    for (QuestEntry& quest : quests) {
        // A marked folder keeps its marker's origin even after a rename, and an empty marker keeps
        // a quest of the user's own from being tied to an installed quest of the same name.
        if (hasMarker(quest.folder))
            continue;
        const auto original =
            std::find_if(installed.begin(), installed.end(),
                         [&](const QuestEntry& other) { return other.name() == quest.name(); });
        if (original != installed.end()) {
            quest.origin = original->folder;
            // Written so that the link survives a later rename of the copy.
            writeOrigin(quest.folder, quest.origin);
        }
    }
    // An installed quest is shown only when no user quest names its folder as origin. A user
    // "demo" whose origin is the installed "…/quests/demo" hides that entry.
    for (const QuestEntry& original : installed) {
        const bool copied = std::any_of(quests.begin(), quests.end(), [&](const QuestEntry& quest) {
            return samePlace(quest.origin, original.folder);
        });
        if (!copied)
            quests.push_back(original);
    }
    return quests;
}

QString findUserCopy(const QString& originFolder, const QString& userRoot,
                     const QString& installedRoot)
{
    // The library is rebuilt on every call, so this also writes any missing markers, just as
    // listLibrary does.
    for (const QuestEntry& quest : listLibrary(userRoot, installedRoot)) {
        if (quest.place == QuestPlace::User && samePlace(quest.origin, originFolder))
            return quest.folder;
    }
    return {};
}

QString userQuestRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/virn/quests");
}

QString installedQuestRoot()
{
    // An empty variable counts as unset.
    const QString overridden = qEnvironmentVariable("VIRN_INSTALLED_QUESTS");
    return overridden.isEmpty() ? QStringLiteral(VIRN_INSTALLED_QUESTS_DIR) : overridden;
}

void prepareUserRoot(const QString& userRoot, const QString& installedRoot)
{
    // Anything already at that path, even an empty folder, stops the preparation, so the demo is
    // copied only when the root is first made.
    if (isNameTaken(userRoot))
        return;
    if (!QDir().mkpath(userRoot))
        throw LauncherError(QStringLiteral("Не удалось создать папку квестов «%1».")
                                .arg(QDir::toNativeSeparators(userRoot)));
    const QString demo =
        QDir(QDir(installedRoot).filePath(kDemoFolder)).filePath(questtable::kFileName);
    // With no installed demo the root is left empty; because it now exists, later starts do not
    // try again.
    if (!QFileInfo(demo).isFile())
        return;
    const QString folder = QDir(userRoot).filePath(kDemoFolder);
    try {
        // mkdir rather than mkpath: it fails if the folder is already there.
        if (!QDir().mkdir(folder))
            throw LauncherError(QStringLiteral("Не удалось создать папку «%1».")
                                    .arg(QDir::toNativeSeparators(folder)));
        copyQuestFile(demo, QDir(folder).filePath(questtable::kFileName));
        // The origin is the demo's folder, the parent of its data.mdb.
        writeOrigin(folder, QFileInfo(demo).absolutePath());
    } catch (const LauncherError&) {
        // Without the demo the folder counts as not made, so the next start tries again.
        QDir(folder).removeRecursively();
        // rmdir removes only an empty folder; the root was just made, and its demo folder has been
        // removed.
        QDir().rmdir(userRoot);
        throw;
    }
}

QString copyToUserRoot(const QuestEntry& quest, const QString& userRoot)
{
    if (!QDir().mkpath(userRoot))
        throw LauncherError(QStringLiteral("Не удалось создать папку квестов «%1».")
                                .arg(QDir::toNativeSeparators(userRoot)));
    const QDir root(userRoot);
    QString folder = root.filePath(quest.name());
    // mkdir in the condition claims the name even if another process made it meanwhile. The names
    // tried are `name`, then "name (2)" up to "name (1000)"; for example, with "demo" taken and
    // "demo (2)" free, the copy goes into "demo (2)". The throw comes when n reaches 1001.
    for (int n = 2; isNameTaken(folder) || !QDir().mkdir(folder); ++n) {
        if (n > 1000)
            throw LauncherError(QStringLiteral("Не удалось создать папку для копии квеста «%1».")
                                    .arg(quest.name()));
        folder = root.filePath(QStringLiteral("%1 (%2)").arg(quest.name()).arg(n));
    }
    try {
        copyQuestFile(quest.filePath(), QDir(folder).filePath(questtable::kFileName));
    } catch (const LauncherError&) {
        QDir(folder).removeRecursively();
        throw;
    }
    // Written only once the copy has succeeded; the marker's origin is the source's absolute
    // folder.
    writeOrigin(folder, quest.folder);
    return folder;
}

QString checkNewQuestName(const QString& root, const QString& name)
{
    // Checked in this order, and the first problem found is returned: an all-blank name gets the
    // request to enter a name, not the message about spaces.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Введите название квеста.");
    if (name != name.trimmed())
        return QStringLiteral("Название не может начинаться или кончаться пробелом.");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("Название не может содержать знак «/».");
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("Название не может начинаться с точки.");
    // Control characters such as a tab or a newline.
    if (std::any_of(name.begin(), name.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("Название не может содержать управляющие знаки.");
    if (name.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("Название слишком длинное.");
    // Checked last: it is the only test that touches the file system.
    if (isNameTaken(QDir(root).filePath(name)))
        return QStringLiteral("Квест «%1» уже есть.").arg(name);
    return {};
}

QString createQuest(const QString& root, const QString& name)
{
    if (const QString problem = checkNewQuestName(root, name); !problem.isEmpty())
        throw LauncherError(problem);
    QString folder = QDir(root).filePath(name);
    // mkdir fails on a name that appeared meanwhile: nothing existing is ever taken over.
    if (!QDir().mkpath(root) || !QDir().mkdir(folder))
        throw LauncherError(
            QStringLiteral("Не удалось создать папку «%1».").arg(QDir::toNativeSeparators(folder)));
    try {
        writeFirstRoom(QDir(folder).filePath(questtable::kFileName), name);
    } catch (const RuntimeError& error) {
        QDir(folder).removeRecursively();
        throw LauncherError(
            QStringLiteral("Не удалось создать квест «%1».\n\n%2").arg(name, error.description()));
    }
    writeOrigin(folder, {});
    return folder;
}

QString renameQuest(const QuestEntry& quest, const QString& name)
{
    // Returned before the check, which would otherwise report the unchanged name as taken.
    if (name == quest.name())
        return quest.folder;
    // The quest stays in the folder it already lies in.
    const QString root = QFileInfo(quest.folder).absolutePath();
    if (const QString problem = checkNewQuestName(root, name); !problem.isEmpty())
        throw LauncherError(problem);
    // Under its new name a quest of the user's own must not pass for a copy of an installed one.
    if (!hasMarker(quest.folder))
        writeOrigin(quest.folder, {});
    QString folder = QDir(root).filePath(name);
    if (!QDir().rename(quest.folder, folder))
        throw LauncherError(QStringLiteral("Не удалось переименовать папку «%1» в «%2».")
                                .arg(QDir::toNativeSeparators(quest.folder), name));
    return folder;
}

void trashQuest(const QuestEntry& quest)
{
    // The trash lies in the data home; without that folder Qt would look for another trash and
    // could make one in the working folder.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // A missing folder raises the error without asking the trash to move it.
    if (!QFileInfo(quest.folder).isDir() || !QFile::moveToTrash(quest.folder))
        throw LauncherError(QStringLiteral("Не удалось переместить папку «%1» в корзину.")
                                .arg(QDir::toNativeSeparators(quest.folder)));
}

std::unique_ptr<QuestFolder> playFolder(const QString& file)
{
    // Only its errors matter here: a missing file or a file that is not a quest is reported with
    // readSummary's message before any folder is made.
    readSummary(file);
    try {
        return std::make_unique<QuestFolder>(file);
    } catch (const RuntimeError& error) {
        throw LauncherError(QStringLiteral("Не удалось подготовить файл «%1» к игре.\n\n%2")
                                .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                                     error.description()));
    }
}

} // namespace virn::launcher
