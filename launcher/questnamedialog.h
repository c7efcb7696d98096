#pragma once

#include <QInputDialog>

#include <functional>

namespace virn::launcher {

/// Asks for a quest's name (a new quest's, or a new name for one). OK hands the name, blanks
/// around it dropped, to the action; when the action refuses it, the user is told why and the
/// dialog stays open with the text as typed, to be corrected.
class QuestNameDialog : public QInputDialog
{
    Q_OBJECT

public:
    /// Does what the name is for; gives the reason it was refused, or empty when it was done.
    using Action = std::function<QString(const QString& name)>;

    QuestNameDialog(const QString& title, const QString& label, const QString& name, Action action,
                    QWidget* parent);

    void done(int result) override;

private:
    Action m_action;
};

} // namespace virn::launcher
