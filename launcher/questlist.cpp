/*
 * Shows the launcher's quests as a flat QTreeWidget, one row per QuestEntry, using the helpers in
 * questlisting.h for the title text, its style and the place column. showQuests rebuilds every row
 * from scratch. Both item activation and Enter end up as the single opened() signal, which carries
 * no item, so receivers read currentItem().
 */
#include "questlist.h"

#include "questlisting.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>

namespace virn::launcher {

namespace {

// Column indexes; they must follow the order of the header labels set in the constructor.
enum Column
{
    kTitle,
    kFolder,
    kRooms,
    kPlace,
};

} // namespace

QuestList::QuestList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("quests"));
    setAccessibleName(QStringLiteral("Квесты"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHeaderLabels({QStringLiteral("Квест"), QStringLiteral("Папка"), QStringLiteral("Комнат"),
                     QStringLiteral("Где")});
    header()->setStretchLastSection(false);
    // Only the title column stretches; the other columns keep fixed widths, so any spare width
    // goes to the title.
    header()->setSectionResizeMode(kTitle, QHeaderView::Stretch);
    setColumnWidth(kFolder, 130);
    setColumnWidth(kRooms, 60);
    setColumnWidth(kPlace, 150);
    // Fires on a double click; Enter is handled in keyPressEvent before the view would activate
    // the item.
    connect(this, &QTreeWidget::itemActivated, this, &QuestList::opened);
}

void QuestList::showQuests(const std::vector<QuestEntry>& quests, const QString& installedRoot)
{
    // Removes the old rows, so no row is current afterwards.
    clear();
    for (const QuestEntry& quest : quests) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(kTitle, shownTitle(quest));
        // A real title stands out; a word in its place is set apart.
        QFont title = item->font(kTitle);
        title.setBold(hasTitle(quest));
        title.setItalic(!hasTitle(quest));
        item->setFont(kTitle, title);
        item->setText(kFolder, quest.name());
        // Left blank for an unreadable quest rather than showing 0.
        item->setText(kRooms, quest.readable ? QString::number(quest.roomCount) : QString());
        item->setTextAlignment(kRooms, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(kPlace, shownPlace(quest, installedRoot));
        // Every column carries the full folder path, which the Folder column shows only by its
        // last part.
        for (int column = 0; column < columnCount(); ++column)
            item->setToolTip(column, QDir::toNativeSeparators(quest.folder));
    }
}

void QuestList::keyPressEvent(QKeyEvent* event)
{
    // The view would report the row activated and pass the key on to the window, where a
    // button could take it as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // The key is accepted even with no current row, so it never reaches the window.
        if (currentItem())
            emit opened();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace virn::launcher
