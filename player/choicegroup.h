#pragma once

#include <QButtonGroup>
#include <QRadioButton>

namespace virn {

/// An option button of the room's choices that knows whether it is being checked by its own
/// click. A click (mouse, keyboard, arrow keys in the group) checks the button through
/// nextCheckState() and then raises clicked(); anything else that checks it, such as the
/// accessibility "Toggle" action, does not.
///
/// The arrow keys select the choice they move to, as in a radio group of any desktop. Qt clicks
/// the button it moves to only when the one it leaves is checked, so from an unchecked choice
/// (the focus at the start) the arrows would move the focus frame alone; the click that Qt
/// leaves out is made here. Left and Right move as Up and Down do in this column of choices.
class ChoiceButton final : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

    bool clicking() const { return m_clicking; }

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_clicking = false;
};

/// The exclusive group of the room's choices, as the keyboard meets it while rooms change.
///
/// Qt gives a radio group one Tab stop, the button that last took the focus, and moves it only
/// when another button takes the focus. A button checked by program does not take it, and a
/// hidden one keeps it: after a room change Tab would pass the choices by, and the focus frame
/// would stay on one choice while another is checked and Enter plays that other. So whenever a
/// choice is checked, shown or hidden, this group puts its one Tab stop on the checked choice
/// (the first shown one while the checked choice is hidden or none is), and the focus, while
/// it is on a choice, on that Tab stop too. A choice hidden under the focus hands it to the Tab
/// stop instead of to the next control of the window.
class ChoiceGroup final : public QButtonGroup
{
public:
    explicit ChoiceGroup(QObject* parent);

    /// Adds `button` as choice `n` (1 for the top one).
    void addChoice(ChoiceButton* button, int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* tabStop() const;
    void settle();
};

} // namespace virn
