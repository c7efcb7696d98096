#include "launcherwindow.h"

#include "programs.h"
#include "questtable.h"
#include "windowkit.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace virn::launcher {

namespace {

enum Column
{
    kName,
    kTitle,
    kRooms,
    kPlace,
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString placeText(QuestPlace place)
{
    switch (place) {
    case QuestPlace::User:
        return QStringLiteral("мои квесты");
    case QuestPlace::Installed:
        return QStringLiteral("установлен");
    case QuestPlace::Elsewhere:
        return QStringLiteral("открыт из папки");
    }
    return {};
}

// A quest the editor may change where it lies: the user's own, in a folder they may write.
bool editableInPlace(const Quest& quest)
{
    if (quest.place == QuestPlace::Installed)
        return false;
    const QFileInfo file(quest.filePath());
    return QFileInfo(quest.folder).isWritable() && (!file.exists() || file.isWritable());
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(true);
    return b;
}

} // namespace

LauncherWindow::LauncherWindow(Programs& programs, QString userRoot, QString installedRoot,
                               QWidget* parent)
    : QWidget(parent), m_programs(programs), m_userRoot(std::move(userRoot)),
      m_installedRoot(std::move(installedRoot))
{
    setObjectName(QStringLiteral("launcher"));
    setWindowTitle(QStringLiteral("Квесты Virn"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("virn")));

    auto* heading = new QLabel(QStringLiteral("&Квесты:"), this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("quests"));
    m_list->setAccessibleName(QStringLiteral("Квесты"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Квест"), QStringLiteral("Первая комната"),
                             QStringLiteral("Комнат"), QStringLiteral("Где")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(kTitle, QHeaderView::Stretch);
    m_list->setColumnWidth(kName, 140);
    m_list->setColumnWidth(kRooms, 60);
    m_list->setColumnWidth(kPlace, 110);
    heading->setBuddy(m_list);

    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setWordWrap(true);
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_play = button(QStringLiteral("&Играть"), this);
    m_play->setObjectName(QStringLiteral("play"));
    m_edit = button(QStringLiteral("&Редактировать"), this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_new = button(QStringLiteral("&Новый квест…"), this);
    m_new->setObjectName(QStringLiteral("newQuest"));
    m_open = button(QStringLiteral("&Открыть папку…"), this);
    m_open->setObjectName(QStringLiteral("openFolder"));
    auto* close = button(QStringLiteral("&Закрыть"), this);
    close->setObjectName(QStringLiteral("close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_play);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_new);
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_details);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(m_list, &QTreeWidget::currentItemChanged, this, ui::guarded([this] { showCurrent(); }));
    connect(m_list, &QTreeWidget::itemActivated, this, ui::guarded([this] { play(); }));
    connect(m_play, &QPushButton::clicked, this, ui::guarded([this] { play(); }));
    connect(m_edit, &QPushButton::clicked, this, ui::guarded([this] { edit(); }));
    connect(m_new, &QPushButton::clicked, this, ui::guarded([this] { askNewQuest(); }));
    connect(m_open, &QPushButton::clicked, this, ui::guarded([this] { askFolder(); }));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    refresh();
    m_list->setFocus();
}

void LauncherWindow::refresh()
{
    const QString chosen = currentQuest() ? currentQuest()->folder : QString();
    m_quests = listQuests(m_userRoot, QuestPlace::User);
    for (Quest& quest : listQuests(m_installedRoot, QuestPlace::Installed))
        m_quests.push_back(std::move(quest));
    for (const QString& folder : m_opened)
        m_quests.push_back(readQuest(folder, QuestPlace::Elsewhere));

    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const Quest& quest : m_quests) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(kName, quest.name());
        item->setText(kTitle, quest.readable ? quest.title : QStringLiteral("не читается"));
        item->setText(kRooms, quest.readable ? QString::number(quest.roomCount) : QString());
        item->setTextAlignment(kRooms, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(kPlace, placeText(quest.place));
        item->setToolTip(kName, native(quest.folder));
    }
    if (!selectQuest(chosen) && !m_quests.empty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    showCurrent();
}

const Quest* LauncherWindow::currentQuest() const
{
    const int row = m_list ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    return row >= 0 && row < static_cast<int>(m_quests.size()) ? &m_quests[row] : nullptr;
}

bool LauncherWindow::selectQuest(const QString& folder)
{
    for (size_t row = 0; row < m_quests.size(); ++row) {
        if (!folder.isEmpty() && m_quests[row].folder == QFileInfo(folder).absoluteFilePath()) {
            m_list->setCurrentItem(m_list->topLevelItem(static_cast<int>(row)));
            return true;
        }
    }
    return false;
}

void LauncherWindow::showCurrent()
{
    const Quest* quest = currentQuest();
    m_play->setEnabled(quest && quest->readable);
    m_edit->setEnabled(quest && quest->readable);
    if (!quest) {
        m_details->setText(
            QStringLiteral("Квестов пока нет. Нажмите «Новый квест…», чтобы написать свой."));
    } else if (!quest->readable) {
        m_details->setText(quest->problem);
    } else {
        m_details->setText(QStringLiteral("Папка: %1").arg(native(quest->folder)));
    }
}

const Quest* LauncherWindow::questToOpen()
{
    const Quest* quest = currentQuest();
    if (quest && !quest->readable) {
        tell(quest->problem);
        return nullptr;
    }
    return quest;
}

void LauncherWindow::play()
{
    const Quest* quest = questToOpen();
    if (!quest)
        return;
    try {
        m_programs.start(kPlayer, quest->folder);
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::edit()
{
    const Quest* quest = questToOpen();
    if (!quest)
        return;
    try {
        QString folder = quest->folder;
        if (!editableInPlace(*quest)) {
            const QString name = quest->name();
            const bool installed = quest->place == QuestPlace::Installed;
            folder = copyToUserRoot(*quest, m_userRoot);
            refresh();
            selectQuest(folder);
            tell((installed ? QStringLiteral("Квест «%1» установлен вместе с программой, менять "
                                             "его нельзя.")
                            : QStringLiteral("Квест «%1» лежит в папке, которую нельзя менять."))
                     .arg(name) +
                 QStringLiteral(" Редактор откроет его копию в ваших квестах:\n%1")
                     .arg(native(folder)));
        }
        m_programs.start(kEditor, folder);
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::newQuest(const QString& name)
{
    try {
        const QString folder = createQuestFolder(m_userRoot, name);
        m_programs.start(kEditor, folder);
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::openFolder(const QString& folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    const QString file = QDir(absolute).filePath(questtable::kFileName);
    if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink()) {
        tell(QStringLiteral("В папке «%1» нет файла квеста %2.")
                 .arg(native(absolute), questtable::kFileName));
        return;
    }
    const bool listed = std::any_of(m_quests.begin(), m_quests.end(),
                                    [&](const Quest& quest) { return quest.folder == absolute; });
    if (!listed)
        m_opened << absolute;
    refresh();
    selectQuest(absolute);
    if (const Quest* quest = currentQuest(); quest && !quest->readable)
        tell(quest->problem);
}

void LauncherWindow::askNewQuest()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Новый квест"),
                              QStringLiteral("Название квеста (так будет названа его папка):"),
                              QLineEdit::Normal, QString(), &ok);
    if (ok)
        newQuest(name.trimmed());
}

void LauncherWindow::askFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Папка с квестом (data.mdb)"));
    if (!folder.isEmpty())
        openFolder(folder);
}

void LauncherWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ui::guard([this] { refresh(); });
}

void LauncherWindow::tell(const QString& text)
{
    ui::messageBox(text, this);
}

} // namespace virn::launcher
