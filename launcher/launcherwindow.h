#pragma once

#include "editors.h"
#include "questlibrary.h"

#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;

namespace virn::launcher {

class FolderWatch;
class Programs;
class QuestList;

/// What the window is opened for: the menu's quest list, or choosing a quest to edit (the
/// editor's menu entry), where Enter and a double click edit instead of playing.
enum class LauncherMode
{
    Play,
    Edit,
};

/// The launcher's window: the quest library. Each quest is listed once, by its first room's
/// title with its folder's name beside it: the user's quests (a copy of an installed quest
/// standing for it) and the installed ones. Buttons and a context menu play or edit the chosen
/// quest, rename or delete the user's own, make a new one or open a quest elsewhere. The list
/// follows the quest folders as they change, and is read again whenever the window becomes
/// active, so a quest that the editor changed or made shows as it now is.
class LauncherWindow : public QWidget
{
    Q_OBJECT

public:
    LauncherWindow(Programs& programs, QString userRoot, QString installedRoot,
                   LauncherMode mode = LauncherMode::Play, QWidget* parent = nullptr);
    ~LauncherWindow() override;

    /// Reads the quest folders again, keeping the chosen quest chosen.
    void refresh();
    const std::vector<QuestEntry>& quests() const { return m_quests; }
    /// The chosen quest, or null.
    const QuestEntry* currentQuest() const;
    /// Chooses the quest in `folder`; false when it is not listed.
    bool selectQuest(const QString& folder);

    /// Starts the player in the chosen quest's folder.
    void play();
    /// Starts the editor in the chosen quest's folder. A quest that may not be changed there is
    /// edited in the user's copy of it, made the first time (and the user is told so). While
    /// an editor runs on the quest (started by this launcher or another), the user is told so
    /// instead of a second one.
    void edit();
    /// Makes a new quest named `name` with its first room and starts the editor in it, or tells
    /// the user why the name cannot be used.
    void newQuest(const QString& name);
    /// Gives the chosen quest of the user's the folder name `name`, or tells why not.
    void renameCurrent(const QString& name);
    /// Asks whether to delete the chosen quest of the user's, naming it, and on yes moves its
    /// folder to the trash.
    void deleteCurrent();
    /// Opens what the user chose to open (chooseOpen()): a folder holding data.mdb is listed
    /// (for this run) and chosen; a quest file of any name is played as the command line plays
    /// it; a folder with one quest file of another name offers that file.
    void openPath(const QString& path);
    /// The short help of the window, and the About window.
    void showHelp();
    void showAbout();

signals:
    /// The list was read again.
    void listed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void makeControls();
    void makeActions();
    void askNewQuest();
    void askRename();
    void askOpen();
    void showContextMenu(const QPoint& at);
    void showCurrent();
    void openChosen();
    void listFolder(const QString& folder);
    void playFile(const QString& file);
    QString makeQuest(const QString& name);
    QString renameTo(const QString& name);
    void startEditor(const QString& folder, const QString& shownName);
    std::optional<QuestEntry> questToOpen();
    std::optional<QuestEntry> ownQuest() const;
    bool refuseWhileEdited(const QuestEntry& quest, const QString& what);
    void tell(const QString& text);

    Programs& m_programs;
    QString m_userRoot;
    QString m_installedRoot;
    LauncherMode m_mode;
    std::vector<QuestEntry> m_quests;
    QStringList m_opened;
    Editors m_editors;
    FolderWatch* m_watch = nullptr;

    QuestList* m_list = nullptr;
    QLabel* m_details = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_about = nullptr;
    QPushButton* m_close = nullptr;
    QAction* m_playAction = nullptr;
    QAction* m_editAction = nullptr;
    QAction* m_renameAction = nullptr;
    QAction* m_deleteAction = nullptr;
};

} // namespace virn::launcher
