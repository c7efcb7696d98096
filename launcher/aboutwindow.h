#pragma once

#include <QDialog>

namespace virn::launcher {

/// The launcher's About window, laid out as the programs' are: the program's name, its version
/// and what it does above a separator, and OK, which Enter and Esc press too.
class AboutWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);
};

} // namespace virn::launcher
