#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace virn::editor {

/// The editor's About window. OK, Enter and Esc close it.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    /// `owner` keeps the window out of the taskbar; it opens centred on the screen.
    explicit frmAbout(QWidget* owner = nullptr);
    ~frmAbout() override;

private:
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Command1;
};

} // namespace virn::editor
