#include "pressonenter.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace virn::ui {

namespace {

// Presses its button on Enter or Return in any control it watches, before the control takes
// the key, as a click does: nothing happens while the button is disabled. The key is taken from
// the control in any case, so that no control gives Enter a meaning of its own. It watches the
// controls themselves rather than taking a shortcut, which counts only while the window is the
// active one: Enter must work as well in a window that the window manager has not activated
// again after a message box, as under a bare X server. A key held down presses once.
class EnterPresses : public QObject
{
public:
    EnterPresses(QAbstractButton& button, QObject* parent) : QObject(parent), m_button(&button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (m_button && !key->isAutoRepeat())
            m_button->click(); // does nothing while the button is disabled
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void pressOnEnterWithin(QWidget& area, QAbstractButton& button)
{
    auto* presses = new EnterPresses(button, &area);
    area.installEventFilter(presses);
    for (QWidget* control : area.findChildren<QWidget*>())
        control->installEventFilter(presses);
}

} // namespace virn::ui
