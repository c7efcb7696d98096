#pragma once

#include <QIcon>
#include <QImage>

namespace virn {

/// The program's icon at 16 × 16 (for `size` up to 16) or 32 × 32 pixels, in 16 colours.
QImage playerIconImage(int size);

/// Both sizes of the icon, for the windows of the player.
QIcon playerIcon();

} // namespace virn
