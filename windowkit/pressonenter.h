#pragma once

class QAbstractButton;
class QWidget;

namespace virn::ui {

/// Enter and Return (the main keyboard's and the keypad's) press `button` while the focus is
/// in `area` or any control inside it when this is called, as a click does: nothing happens
/// while the button is disabled.
void pressOnEnterWithin(QWidget& area, QAbstractButton& button);

} // namespace virn::ui
