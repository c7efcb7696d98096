#pragma once

#include <QDialog>

namespace virn {

/// The About window: the application title, the program's version and a description; OK
/// closes it. The caption and labels are computed anew at each opening.
class frmAbout final : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);
};

} // namespace virn
