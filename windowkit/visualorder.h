#pragma once

class QWidget;

namespace virn::ui {

/// Assistive tools meet the children of `container` in their places on the screen, top to
/// bottom, instead of the order they were made in; nothing on the screen changes.
void listInVisualOrder(QWidget& container);

} // namespace virn::ui
