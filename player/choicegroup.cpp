/*
 * Makes a column of radio buttons, numbered 1 upward, behave under the keyboard. Each ChoiceButton
 * flags the check made by its own click, and turns an arrow key into Up or Down, clicking the
 * choice reached when Qt moved the focus without checking it. ChoiceGroup filters each added
 * button's show and hide events and its checked toggles. On each of these, settle() asks tabStop()
 * for the one button that should carry Tab focus, and moves the focus there if it sits on another
 * choice.
 */
#include "choicegroup.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <optional>

namespace virn {

namespace {

// Left and Right become Up and Down, whatever Qt would do with them itself; other keys give
// nullopt and pass through unchanged.
std::optional<Qt::Key> columnMove(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return Qt::Key_Up;
    case Qt::Key_Down:
    case Qt::Key_Right:
        return Qt::Key_Down;
    default:
        return std::nullopt;
    }
}

// isHidden() looks only at the button's own hiding, so a choice in a window not yet shown still
// counts.
bool offered(const QAbstractButton* button)
{
    return button && !button->isHidden() && button->isEnabled();
}

} // namespace

void ChoiceButton::nextCheckState()
{
    // The rollback sets the flag for the whole check, so toggled() handlers run inside it see
    // clicking() as true; it then restores the previous value.
    QScopedValueRollback<bool> clicking(m_clicking, true);
    QRadioButton::nextCheckState();
}

void ChoiceButton::keyPressEvent(QKeyEvent* event)
{
    const std::optional<Qt::Key> move = columnMove(event->key());
    if (!move) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    // A key event's key cannot be changed, so a copy carries the mapped key; its acceptance is
    // copied back so that unused keys still go on to the parent.
    QKeyEvent asColumn(event->type(), *move, event->modifiers(), event->text(),
                       event->isAutoRepeat(), event->count());
    QRadioButton::keyPressEvent(&asColumn);
    event->setAccepted(asColumn.isAccepted());
    // Qt moves only among the group's visible and enabled buttons.
    auto* reached = qobject_cast<QRadioButton*>(window()->focusWidget());
    // click() goes through nextCheckState(), so the choice reached counts as clicked and raises
    // clicked() like a mouse click.
    if (reached && reached != this && reached->group() == group() && !reached->isChecked())
        reached->click();
}

ChoiceGroup::ChoiceGroup(QObject* parent) : QButtonGroup(parent)
{
    setExclusive(true);
    // Checking one button of the exclusive group also toggles the old one off; reacting only to
    // checked runs settle() once per change.
    connect(this, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked)
            settle();
    });
}

void ChoiceGroup::addChoice(ChoiceButton* button, int n)
{
    addButton(button, n);
    // Lets eventFilter() see this button's show and hide events; eventFilter() returns the base
    // class's answer, so no event is swallowed.
    button->installEventFilter(this);
}

bool ChoiceGroup::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // Sent while the button is being hidden, before Qt moves the focus off it to the next
        // control of the window: the focus stays among the choices while one is still shown.
        if (auto* button = qobject_cast<QAbstractButton*>(watched);
            button && button->window()->focusWidget() == button) {
            if (QAbstractButton* stop = tabStop())
                stop->setFocus(Qt::OtherFocusReason);
        }
        break;
    // These come when the button itself is shown or hidden, so the Tab stop is chosen again among
    // the remaining choices.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        settle();
        break;
    default:
        break;
    }
    return QButtonGroup::eventFilter(watched, event);
}

QAbstractButton* ChoiceGroup::tabStop() const
{
    if (QAbstractButton* checked = checkedButton(); offered(checked))
        return checked;
    QList<QAbstractButton*> choices = buttons();
    // buttons() keeps the order of adding, which need not be the numbering; sorting by id picks
    // the lowest-numbered choice offered, e.g. with q1 hidden and q2 disabled, q3.
    std::sort(choices.begin(), choices.end(),
              [this](QAbstractButton* a, QAbstractButton* b) { return id(a) < id(b); });
    const auto first = std::find_if(choices.cbegin(), choices.cend(), offered);
    return first == choices.cend() ? nullptr : *first;
}

void ChoiceGroup::settle()
{
    QAbstractButton* stop = tabStop();
    // With no choice offered, the focus policies are left as they were.
    if (!stop)
        return;
    for (QAbstractButton* button : buttons()) {
        const Qt::FocusPolicy policy = button->focusPolicy();
        // Only the TabFocus bit is set or cleared, so the other bits, such as click focus, stay.
        button->setFocusPolicy(button == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
    auto* focused = qobject_cast<QAbstractButton*>(stop->window()->focusWidget());
    // The focus is moved only while it is on another choice; focus on other controls is left
    // alone.
    if (focused && focused != stop && buttons().contains(focused))
        stop->setFocus(Qt::OtherFocusReason);
}

} // namespace virn
