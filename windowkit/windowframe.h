#pragma once

#include <Qt>

class QWidget;

namespace virn::ui {

/// The two fixed borders that the system's windows have: thin ("fixed single") and dialog
/// ("fixed dialog"). Either way the user cannot resize the window.
enum class Border
{
    FixedSingle,
    FixedDialog,
};

/// The flags of a window of `type` (Qt::Window or Qt::Dialog) with a fixed border: a caption
/// with the system menu and the close box, no minimise or maximise box.
Qt::WindowFlags fixedWindowFlags(Qt::WindowType type, Border border);

/// Moves `window` so that it is centred on the free area of its screen: its client area
/// before it is first shown, its frame after.
void centreOnScreen(QWidget& window);
/// Moves `window` in the same way so that it is centred over the frame of `owner`, or on the
/// screen when there is no owner.
void centreOver(QWidget& window, const QWidget* owner);

} // namespace virn::ui
