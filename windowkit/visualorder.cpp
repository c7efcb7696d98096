#include "visualorder.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QWidget>

#include <algorithm>
#include <utility>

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

} // namespace virn::ui
