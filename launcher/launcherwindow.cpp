#include "launcherwindow.h"

#include "aboutwindow.h"
#include "fatalerror.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "programs.h"
#include "questtable.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace virn::launcher {

namespace {

enum Column
{
    kTitle,
    kFolder,
    kRooms,
    kPlace,
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// True when something of that name is there, a dangling link included.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool under(const QString& path, const QString& root)
{
    return !path.isEmpty() && QDir::cleanPath(QFileInfo(path).absolutePath()) ==
                                  QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

// The quest as its title shows it: its first room's title, else a word on why there is none.
QString shownTitle(const QuestEntry& quest)
{
    if (!quest.readable)
        return QStringLiteral("не читается");
    if (quest.roomCount == 0)
        return QStringLiteral("(нет комнат)");
    return quest.title.trimmed().isEmpty() ? QStringLiteral("(без названия)") : quest.title;
}

// The quest named for a question or a message: its title and its folder.
QString namedInText(const QuestEntry& quest)
{
    if (!quest.readable || quest.title.trimmed().isEmpty() || quest.title == quest.name())
        return QStringLiteral("«%1»").arg(quest.name());
    return QStringLiteral("«%1» (папка «%2»)").arg(quest.title, quest.name());
}

// An editor started on `folder` earlier is known by that folder however it was written.
QString editorKey(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// A quest the editor may change where it lies: the user's own, in a folder they may write.
bool editableInPlace(const QuestEntry& quest)
{
    if (quest.place == QuestPlace::Installed)
        return false;
    const QFileInfo file(quest.filePath());
    return QFileInfo(quest.folder).isWritable() && (!file.exists() || file.isWritable());
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(true);
    return b;
}

// The open dialog: Qt's own, so that a folder holding data.mdb can be chosen as it is while any
// other folder is entered and shows its quest files, whatever their names.
class QuestFileDialog : public QFileDialog
{
public:
    explicit QuestFileDialog(QWidget* parent)
        : QFileDialog(parent, QStringLiteral("Открыть квест"), QDir::homePath())
    {
        setObjectName(QStringLiteral("openDialog"));
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        setAcceptMode(QFileDialog::AcceptOpen);
        setNameFilters({QStringLiteral("Файлы квестов (*.mdb)"), QStringLiteral("Все файлы (*)")});
        setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    }

    QString chosen() const { return m_chosen; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && QFileInfo(files.front()).isDir() &&
            taken(QDir(files.front()).filePath(questtable::kFileName))) {
            m_chosen = files.front();
            done(QDialog::Accepted);
            return;
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !files.isEmpty())
            m_chosen = selectedFiles().value(0);
    }

private:
    QString m_chosen;
};

} // namespace

LauncherWindow::LauncherWindow(Programs& programs, QString userRoot, QString installedRoot,
                               LauncherMode mode, QWidget* parent)
    : QWidget(parent), m_programs(programs), m_userRoot(std::move(userRoot)),
      m_installedRoot(std::move(installedRoot)), m_mode(mode)
{
    setObjectName(QStringLiteral("launcher"));
    setWindowTitle(QStringLiteral("Квесты Virn"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("virn")));

    auto* heading = new QLabel(mode == LauncherMode::Edit
                                   ? QStringLiteral("&Выберите квест для редактирования:")
                                   : QStringLiteral("&Квесты:"),
                               this);
    heading->setObjectName(QStringLiteral("heading"));
    if (mode == LauncherMode::Edit) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("quests"));
    m_list->setAccessibleName(QStringLiteral("Квесты"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHeaderLabels({QStringLiteral("Квест"), QStringLiteral("Папка"),
                             QStringLiteral("Комнат"), QStringLiteral("Где")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(kTitle, QHeaderView::Stretch);
    m_list->setColumnWidth(kFolder, 130);
    m_list->setColumnWidth(kRooms, 60);
    m_list->setColumnWidth(kPlace, 150);
    heading->setBuddy(m_list);

    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setWordWrap(true);
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_play = button(QStringLiteral("&Играть"), "play", this);
    m_edit = button(QStringLiteral("&Редактировать"), "edit", this);
    m_new = button(QStringLiteral("&Новый квест…"), "newQuest", this);
    m_open = button(QStringLiteral("&Открыть…"), "open", this);
    m_rename = button(QStringLiteral("&Переименовать…"), "rename", this);
    m_delete = button(QStringLiteral("&Удалить"), "delete", this);
    auto* help = button(QStringLiteral("&Справка"), "help", this);
    auto* about = button(QStringLiteral("О про&грамме…"), "about", this);
    auto* close = button(QStringLiteral("&Закрыть"), "close", this);
    (mode == LauncherMode::Edit ? m_edit : m_play)->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_play, m_edit})
        buttons->addWidget(b);
    buttons->addSpacing(fontMetrics().lineSpacing());
    for (QPushButton* b : {m_new, m_open})
        buttons->addWidget(b);
    buttons->addSpacing(fontMetrics().lineSpacing());
    for (QPushButton* b : {m_rename, m_delete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {help, about, close})
        buttons->addWidget(b);
    auto* listAndButtons = new QHBoxLayout;
    listAndButtons->addWidget(m_list, 1);
    listAndButtons->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(listAndButtons, 1);
    layout->addWidget(m_details);
    resize(720, 400);

    // The context menu's commands, with the keys that work anywhere in the window.
    auto action = [this](const QString& text, const QKeySequence& key, auto handler) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        addAction(a);
        connect(a, &QAction::triggered, this, ui::guarded(std::move(handler)));
        return a;
    };
    m_playAction = action(QStringLiteral("Играть"), {}, [this] { play(); });
    m_editAction = action(QStringLiteral("Редактировать"), {}, [this] { edit(); });
    m_renameAction =
        action(QStringLiteral("Переименовать…"), QKeySequence(Qt::Key_F2), [this] { askRename(); });
    m_deleteAction = action(QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete),
                            [this] { deleteCurrent(); });
    action(QStringLiteral("Справка"), QKeySequence(Qt::Key_F1), [this] { showHelp(); });

    connect(m_list, &QTreeWidget::currentItemChanged, this, ui::guarded([this] { showCurrent(); }));
    connect(m_list, &QTreeWidget::itemActivated, this,
            ui::guarded([this] { m_mode == LauncherMode::Edit ? edit() : play(); }));
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ui::guard([this, at] { showContextMenu(at); }); });
    connect(m_play, &QPushButton::clicked, this, ui::guarded([this] { play(); }));
    connect(m_edit, &QPushButton::clicked, this, ui::guarded([this] { edit(); }));
    connect(m_new, &QPushButton::clicked, this, ui::guarded([this] { askNewQuest(); }));
    connect(m_open, &QPushButton::clicked, this, ui::guarded([this] { askOpen(); }));
    connect(m_rename, &QPushButton::clicked, this, ui::guarded([this] { askRename(); }));
    connect(m_delete, &QPushButton::clicked, this, ui::guarded([this] { deleteCurrent(); }));
    connect(help, &QPushButton::clicked, this, ui::guarded([this] { showHelp(); }));
    connect(about, &QPushButton::clicked, this, ui::guarded([this] { showAbout(); }));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    refresh();
    m_list->setFocus();
}

LauncherWindow::~LauncherWindow() = default;

void LauncherWindow::refresh()
{
    const QString chosen = currentQuest() ? currentQuest()->folder : QString();
    const int chosenRow = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_quests = listLibrary(m_userRoot, m_installedRoot);
    for (const QString& folder : m_opened)
        m_quests.push_back(readQuestEntry(folder, QuestPlace::Elsewhere));

    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const QuestEntry& quest : m_quests) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(kTitle, shownTitle(quest));
        // A real title stands out; a word in its place is set apart.
        const bool titled =
            quest.readable && quest.roomCount > 0 && !quest.title.trimmed().isEmpty();
        QFont title = item->font(kTitle);
        title.setBold(titled);
        title.setItalic(!titled);
        item->setFont(kTitle, title);
        item->setText(kFolder, quest.name());
        item->setText(kRooms, quest.readable ? QString::number(quest.roomCount) : QString());
        item->setTextAlignment(kRooms, Qt::AlignRight | Qt::AlignVCenter);
        QString place;
        switch (quest.place) {
        case QuestPlace::User:
            place = quest.origin.isEmpty() ? QStringLiteral("мои квесты")
                    : under(quest.origin, m_installedRoot) ? QStringLiteral("мои, из установленных")
                                                           : QStringLiteral("мои, копия");
            break;
        case QuestPlace::Installed:
            place = QStringLiteral("установлен");
            break;
        case QuestPlace::Elsewhere:
            place = QStringLiteral("открыт из папки");
            break;
        }
        item->setText(kPlace, place);
        for (int column = 0; column < m_list->columnCount(); ++column)
            item->setToolTip(column, native(quest.folder));
    }
    if (!selectQuest(chosen) && !m_quests.empty()) {
        // A quest gone meanwhile (deleted, renamed): its neighbour is chosen.
        const int row = std::clamp(chosenRow, 0, static_cast<int>(m_quests.size()) - 1);
        m_list->setCurrentItem(m_list->topLevelItem(row));
    }
    showCurrent();
}

const QuestEntry* LauncherWindow::currentQuest() const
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
    const QuestEntry* quest = currentQuest();
    const bool openable = quest && quest->readable;
    const bool own = quest && quest->place == QuestPlace::User;
    for (QPushButton* b : {m_play, m_edit})
        b->setEnabled(openable);
    for (QAction* a : {m_playAction, m_editAction})
        a->setEnabled(openable);
    m_rename->setEnabled(own);
    m_delete->setEnabled(own);
    m_renameAction->setEnabled(own);
    m_deleteAction->setEnabled(own);
    if (!quest) {
        m_details->setText(
            QStringLiteral("Квестов пока нет. Нажмите «Новый квест…», чтобы написать свой."));
        return;
    }
    QString text =
        quest->readable ? QStringLiteral("Папка: %1").arg(native(quest->folder)) : quest->problem;
    if (!quest->origin.isEmpty())
        text += QStringLiteral("\nСкопирован из: %1").arg(native(quest->origin));
    if (quest->place == QuestPlace::Installed)
        text += QStringLiteral("\nУстановлен вместе с программой: для правки будет сделана копия.");
    m_details->setText(text);
}

const QuestEntry* LauncherWindow::questToOpen()
{
    const QuestEntry* quest = currentQuest();
    if (quest && !quest->readable) {
        tell(quest->problem);
        return nullptr;
    }
    return quest;
}

void LauncherWindow::play()
{
    const QuestEntry* quest = questToOpen();
    if (!quest)
        return;
    try {
        m_programs.start(kPlayer, quest->folder, {});
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::edit()
{
    const QuestEntry* quest = questToOpen();
    if (!quest)
        return;
    try {
        if (editableInPlace(*quest)) {
            startEditor(quest->folder, namedInText(*quest));
            return;
        }
        const QString shown = namedInText(*quest);
        const bool installed = quest->place == QuestPlace::Installed;
        const QString why =
            (installed ? QStringLiteral("Квест %1 установлен вместе с программой, менять его "
                                        "нельзя.")
                       : QStringLiteral("Квест %1 лежит в папке, которую нельзя менять."))
                .arg(shown);
        QString folder = findUserCopy(quest->folder, m_userRoot, m_installedRoot);
        if (!folder.isEmpty()) {
            if (editorRuns(folder)) {
                startEditor(folder, shown);
                return;
            }
            refresh();
            selectQuest(folder);
            tell(why + QStringLiteral(" Редактор откроет вашу копию:\n%1").arg(native(folder)));
        } else {
            folder = copyToUserRoot(*quest, m_userRoot);
            refresh();
            selectQuest(folder);
            tell(why + QStringLiteral(" Редактор откроет его копию в ваших квестах:\n%1")
                           .arg(native(folder)));
        }
        startEditor(folder, shown);
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

bool LauncherWindow::editorRuns(const QString& folder)
{
    const auto found = m_editors.find(editorKey(folder));
    if (found == m_editors.end())
        return false;
    if (found->second && found->second->running())
        return true;
    m_editors.erase(found);
    return false;
}

void LauncherWindow::startEditor(const QString& folder, const QString& shownName)
{
    if (editorRuns(folder)) {
        tell(QStringLiteral("Квест %1 уже открыт в редакторе. Перейдите в его окно: второй "
                            "редактор того же квеста не открывается.")
                 .arg(shownName));
        return;
    }
    m_editors[editorKey(folder)] = m_programs.start(kEditor, folder, {});
}

bool LauncherWindow::refuseWhileEdited(const QuestEntry& quest, const QString& what)
{
    if (!editorRuns(quest.folder))
        return false;
    tell(QStringLiteral("Квест %1 открыт в редакторе. Закройте редактор, чтобы %2 квест.")
             .arg(namedInText(quest), what));
    return true;
}

void LauncherWindow::newQuest(const QString& name)
{
    try {
        const QString folder = createQuestFolder(m_userRoot, name);
        startEditor(folder, QStringLiteral("«%1»").arg(name));
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::renameCurrent(const QString& name)
{
    const QuestEntry* quest = currentQuest();
    if (!quest || quest->place != QuestPlace::User)
        return;
    if (refuseWhileEdited(*quest, QStringLiteral("переименовать")))
        return;
    try {
        const QString folder = renameQuest(*quest, name);
        refresh();
        selectQuest(folder);
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::deleteCurrent()
{
    const QuestEntry* quest = currentQuest();
    if (!quest || quest->place != QuestPlace::User)
        return;
    if (refuseWhileEdited(*quest, QStringLiteral("удалить")))
        return;
    const QString question =
        QStringLiteral("Удалить квест %1?\n\nЕго папка будет перемещена в корзину, откуда её "
                       "можно вернуть.")
            .arg(namedInText(*quest));
    if (ui::askBox(question, {QStringLiteral("Удалить"), QStringLiteral("Отмена")}, this) != 0)
        return;
    try {
        trashQuest(*quest);
    } catch (const LauncherError& error) {
        tell(error.message());
    }
    refresh();
}

void LauncherWindow::openPath(const QString& path)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    if (!info.isDir()) {
        playFile(absolute);
        return;
    }
    if (taken(QDir(absolute).filePath(questtable::kFileName))) {
        listFolder(absolute);
        return;
    }
    const QStringList files =
        QDir(absolute).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    if (files.size() == 1) {
        const QString question = QStringLiteral("В папке «%1» нет файла %2, но есть файл квеста "
                                                "«%3». Играть в него?")
                                     .arg(native(absolute), questtable::kFileName, files.front());
        if (ui::askBox(question, {QStringLiteral("Играть"), QStringLiteral("Отмена")}, this) == 0)
            playFile(QDir(absolute).filePath(files.front()));
    } else if (files.isEmpty()) {
        tell(QStringLiteral("В папке «%1» нет файла квеста: ни %2, ни другого файла .mdb.")
                 .arg(native(absolute), questtable::kFileName));
    } else {
        tell(QStringLiteral("В папке «%1» нет файла %2, но есть другие файлы квестов: «%3». "
                            "Выберите один из них.")
                 .arg(native(absolute), questtable::kFileName, files.join(QStringLiteral("», «"))));
    }
}

void LauncherWindow::listFolder(const QString& folder)
{
    const bool listed = std::any_of(m_quests.begin(), m_quests.end(), [&](const QuestEntry& quest) {
        return quest.folder == folder;
    });
    if (!listed)
        m_opened << folder;
    refresh();
    selectQuest(folder);
    if (const QuestEntry* quest = currentQuest(); quest && !quest->readable)
        tell(quest->problem);
}

void LauncherWindow::playFile(const QString& file)
{
    // The launcher itself plays the file, as from the command line: the private folder that a
    // file of another name needs lasts as long as that player, not as this window.
    try {
        readSummary(file);
        m_programs.start(kLauncher, QFileInfo(file).absolutePath(), {file});
    } catch (const LauncherError& error) {
        tell(error.message());
    }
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

void LauncherWindow::askRename()
{
    const QuestEntry* quest = currentQuest();
    if (!quest || quest->place != QuestPlace::User)
        return;
    if (refuseWhileEdited(*quest, QStringLiteral("переименовать")))
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Переименовать квест"),
        QStringLiteral("Новое название папки квеста %1:").arg(namedInText(*quest)),
        QLineEdit::Normal, quest->name(), &ok);
    if (ok)
        renameCurrent(name.trimmed());
}

void LauncherWindow::askOpen()
{
    QuestFileDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted && !dialog.chosen().isEmpty())
        openPath(dialog.chosen());
}

void LauncherWindow::showContextMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // From the keyboard the menu opens at the chosen row; from the mouse where it was clicked.
    const QRect row = m_list->visualItemRect(item);
    const QPoint where = row.contains(at) ? at : row.bottomLeft();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("questMenu"));
    menu.addAction(m_playAction);
    menu.addAction(m_editAction);
    menu.addSeparator();
    menu.addAction(m_renameAction);
    menu.addAction(m_deleteAction);
    menu.exec(m_list->viewport()->mapToGlobal(where));
}

void LauncherWindow::showHelp()
{
    const QString enter =
        m_mode == LauncherMode::Edit ? QStringLiteral("Редактировать") : QStringLiteral("Играть");
    ui::messageBox(
        QStringLiteral(
            "Квесты Virn — ваши квесты и квесты, установленные вместе с программой. Квест "
            "показан по названию своей первой комнаты, рядом — имя его папки.\n\n"
            "Enter или двойной щелчок — «%1».\n"
            "Играть — начать игру в выбранный квест.\n"
            "Редактировать — открыть квест в редакторе. Установленный квест правится в вашей "
            "копии: она делается при первой правке и дальше показывается вместо него.\n"
            "Новый квест… — создать папку нового квеста и открыть её в редакторе.\n"
            "Открыть… — сыграть в файл квеста (.mdb) с любым именем или добавить в список "
            "папку с файлом data.mdb.\n"
            "Переименовать… (F2) и Удалить (Delete) — только для ваших квестов; удалённый квест "
            "попадает в корзину.\n"
            "Эти команды есть и в контекстном меню списка (правая кнопка мыши, клавиша меню "
            "или Shift+F10).\n\n"
            "Ваши квесты лежат в папке:\n%2")
            .arg(enter, native(m_userRoot)),
        this);
}

void LauncherWindow::showAbout()
{
    ui::showModal(new AboutWindow(this));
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
