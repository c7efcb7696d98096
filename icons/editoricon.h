#pragma once

#include <QIcon>
#include <QImage>

namespace virn::editor {

/// The editor's icon at 16 × 16 (for `size` up to 16) or 32 × 32 pixels, in 16 colours.
QImage editorIconImage(int size);

/// Both sizes of the icon, for the editor's windows.
QIcon editorIcon();

} // namespace virn::editor
