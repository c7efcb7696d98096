#pragma once

#include <functional>

class QWidget;

namespace virn::ui {

/// Shows `window` modal and returns after it has closed; the window is destroyed then.
void showModal(QWidget* window);

namespace testing {

/// While set, showModal() shows the window, hands it to `handler` instead of waiting for the
/// user, then closes and destroys it, so that offscreen tests never block on a modal window.
/// testing::reset() (messagebox.h) removes it with the message box handlers.
void setModalHandler(std::function<void(QWidget&)> handler);

} // namespace testing

} // namespace virn::ui
