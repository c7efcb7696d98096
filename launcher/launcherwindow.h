#pragma once

#include "questlibrary.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace virn::launcher {

class Programs;

/// The launcher's window: the user's and the installed quests with the first room's title and
/// the number of rooms of each, and buttons that play or edit the chosen quest, make a new one
/// or open a quest folder elsewhere. The list is read again whenever the window becomes
/// active, so a quest that the editor changed or made shows as it now is.
class LauncherWindow : public QWidget
{
    Q_OBJECT

public:
    LauncherWindow(Programs& programs, QString userRoot, QString installedRoot,
                   QWidget* parent = nullptr);

    /// Reads the quest folders again, keeping the chosen quest chosen.
    void refresh();
    const std::vector<Quest>& quests() const { return m_quests; }
    /// The chosen quest, or null.
    const Quest* currentQuest() const;
    /// The chosen quest when it can be opened; otherwise tells why (if one is chosen) and gives
    /// none.
    const Quest* questToOpen();
    /// Chooses the quest in `folder`; false when it is not listed.
    bool selectQuest(const QString& folder);

    /// Starts the player in the chosen quest's folder.
    void play();
    /// Starts the editor in the chosen quest's folder; a quest that may not be changed there
    /// is copied into the user's quests first, and the user is told so.
    void edit();
    /// Makes the folder of a new quest named `name` and starts the editor in it, or tells the
    /// user why the name cannot be used.
    void newQuest(const QString& name);
    /// Lists the quest in `folder` (for this run) and chooses it, or tells the user why not.
    void openFolder(const QString& folder);

protected:
    void changeEvent(QEvent* event) override;

private:
    void askNewQuest();
    void askFolder();
    void showCurrent();
    void tell(const QString& text);

    Programs& m_programs;
    QString m_userRoot;
    QString m_installedRoot;
    std::vector<Quest> m_quests;
    QStringList m_opened;

    QTreeWidget* m_list = nullptr;
    QLabel* m_details = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_open = nullptr;
};

} // namespace virn::launcher
