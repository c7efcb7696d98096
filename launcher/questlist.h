#pragma once

#include "questlibrary.h"

#include <QTreeWidget>

#include <vector>

namespace virn::launcher {

/// The list of quests in the launcher's window: a row for each, with its title, folder, number
/// of rooms and where it lies. Enter and a double click open the chosen quest (`opened`): Enter
/// is taken by the list itself, so that it never reaches a button of the window.
class QuestList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit QuestList(QWidget* parent);

    /// Shows `quests`, one row each, in that order; nothing is chosen afterwards.
    void showQuests(const std::vector<QuestEntry>& quests, const QString& installedRoot);

signals:
    /// The user asked to open the chosen quest.
    void opened();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace virn::launcher
