#include "windowframe.h"

#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace virn::ui {

namespace {

// Before a window is first shown its frame is not known yet, so its client area is centred;
// once shown, its frame is.
void centreIn(QWidget& window, const QRect& area)
{
    if (!window.isVisible()) {
        window.setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), area));
        return;
    }
    QRect placed = window.frameGeometry();
    placed.moveCenter(area.center());
    window.move(placed.topLeft());
}

} // namespace

Qt::WindowFlags fixedWindowFlags(Qt::WindowType type, Border border)
{
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border == Border::FixedDialog)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    return flags;
}

void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        centreIn(window, screen->availableGeometry());
}

void centreOver(QWidget& window, const QWidget* owner)
{
    if (owner)
        centreIn(window, owner->frameGeometry());
    else
        centreOnScreen(window);
}

} // namespace virn::ui
