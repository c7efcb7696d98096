#pragma once

#include <QFileDialog>

namespace virn::launcher {

/// The open dialog: Qt's own, so that a folder holding data.mdb can be chosen as it is while any
/// other folder is entered and shows its quest files, whatever their names. It starts in the
/// home folder.
class QuestFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit QuestFileDialog(QWidget* parent);

    /// What was chosen: a quest folder or a file; empty when nothing was.
    QString chosen() const { return m_chosen; }

    void accept() override;

private:
    QString m_chosen;
};

} // namespace virn::launcher
