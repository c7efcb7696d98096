#pragma once

#include <QDialog>

namespace virn {

/// The how-to-play window: a fixed text in a read-only box. Each opening builds it anew.
class frmHowTo final : public QDialog
{
    Q_OBJECT

public:
    explicit frmHowTo(QWidget* parent = nullptr);
};

} // namespace virn
