#include "windowkit.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace virn::ui {

namespace {

const char kVisualOrder[] = "virnVisualOrder";

// A container whose children assistive tools meet in their places on the screen, top to
// bottom and left to right, whatever order they were made in.
class VisualOrderContainer : public QAccessibleWidget
{
public:
    explicit VisualOrderContainer(QWidget* container)
        : QAccessibleWidget(container, qobject_cast<QGroupBox*>(container) ? QAccessible::Grouping
                                                                           : QAccessible::Pane)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto* group = qobject_cast<QGroupBox*>(widget()))
                return QString(group->title()).remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return static_cast<int>(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> ordered = children();
        return index >= 0 && index < ordered.size()
                   ? QAccessible::queryAccessibleInterface(ordered[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> children() const
    {
        QList<QWidget*> widgets;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w && !w->isWindow())
                widgets << w;
        }
        std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        return widgets;
    }
};

QAccessibleInterface* visualOrderFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(kVisualOrder).toBool())
        return new VisualOrderContainer(widget);
    return nullptr;
}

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

void listInVisualOrder(QWidget& container)
{
    // Factories installed later are asked first, so this one comes before the toolkit's own.
    static const bool installed = [] {
        QAccessible::installFactory(visualOrderFactory);
        return true;
    }();
    (void)installed;
    container.setProperty(kVisualOrder, true);
    // An interface made for the container before now would keep the order of making.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&container);
        made && !dynamic_cast<VisualOrderContainer*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void pressOnEnterWithin(QWidget& area, QAbstractButton& button)
{
    auto* presses = new EnterPresses(button, &area);
    area.installEventFilter(presses);
    for (QWidget* control : area.findChildren<QWidget*>())
        control->installEventFilter(presses);
}

} // namespace virn::ui
