#pragma once

#include "controlarray.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace virn::editor {

class DataControl;
class TextBox;

/// The room editor window: one room of the quest at a time in twelve text boxes bound to the
/// data control `datPrimaryRS` along the bottom, with buttons that add, write and delete
/// rooms. Closing it writes what is pending and ends the program; when that write fails, the
/// author may stay in the window instead.
class frmvirn : public QMainWindow
{
    Q_OBJECT

public:
    /// The connection text that a data error switches to.
    static const QString kConnection351;

    explicit frmvirn(QWidget* parent = nullptr);
    ~frmvirn() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdAdd_Click();
    void CmdUpdate_Click();
    void cmdDelete_Click();
    void datPrimaryRS_MoveComplete();
    void datPrimaryRS_Error();
    void mnu_FileExit_Click();
    void mnu_HelpS_Click();
    void mnu_HelpAbout_Click();
    void showButtonError(const RuntimeError& error);
    void addAssistance();

    ControlArray<TextBox> txtFields;
    ControlArray<QLabel> lblLabels;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* CmdUpdate = nullptr;
    QPushButton* cmdDelete = nullptr;
    DataControl* datPrimaryRS = nullptr;
    QMenu* mnu_File = nullptr;
    QAction* mnu_FileExit = nullptr;
    QMenu* mnu_Help = nullptr;
    QAction* mnu_HelpS = nullptr;
    QAction* mnu_HelpAbout = nullptr;
    bool m_placed = false;
};

} // namespace virn::editor
