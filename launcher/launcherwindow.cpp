/*
 * The quest library window. m_quests holds the entries read by listedQuests, in the same order as
 * the list's rows, so a row number indexes it directly. refresh() reads the folders again, refills
 * the list with its signals blocked, keeps or moves the choice, updates the buttons through
 * showCurrent() and points the folder watch at the new folders. Buttons, actions and the list's
 * signals reach their handlers through ui::guarded. Editors run in launchers of their own and are
 * counted in m_editors. Handlers copy the chosen entry before any dialog opens, because a refresh
 * meanwhile replaces m_quests.
 */
#include "launcherwindow.h"

#include "aboutwindow.h"
#include "editplace.h"
#include "fatalerror.h"
#include "folderwatch.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "openpath.h"
#include "programs.h"
#include "questfiledialog.h"
#include "questlist.h"
#include "questlisting.h"
#include "questnamedialog.h"
#include "questtable.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace virn::launcher {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// With autoDefault set, Enter presses whichever of these buttons has the focus.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(true);
    return b;
}

} // namespace

// Controls come before actions, because makeActions connects to the list and the buttons. The
// watch is made before the first refresh(), which calls m_watch->watch().
LauncherWindow::LauncherWindow(Programs& programs, QString userRoot, QString installedRoot,
                               LauncherMode mode, QWidget* parent)
    : QWidget(parent), m_programs(programs), m_userRoot(std::move(userRoot)),
      m_installedRoot(std::move(installedRoot)), m_mode(mode)
{
    setObjectName(QStringLiteral("launcher"));
    setWindowTitle(QStringLiteral("Квесты Virn"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("virn")));
    makeControls();
    makeActions();

    m_watch = new FolderWatch(this);
    connect(m_watch, &FolderWatch::changed, this, ui::guarded([this] { refresh(); }));

    refresh();
    // Starting in the list makes Enter open the chosen quest at once.
    m_list->setFocus();
}

LauncherWindow::~LauncherWindow() = default;

void LauncherWindow::makeControls()
{
    const bool editing = m_mode == LauncherMode::Edit;
    auto* heading = new QLabel(editing ? QStringLiteral("&Выберите квест для редактирования:")
                                       : QStringLiteral("&Квесты:"),
                               this);
    heading->setObjectName(QStringLiteral("heading"));
    if (editing) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    m_list = new QuestList(this);
    // The & in the heading's text moves the focus to the list.
    heading->setBuddy(m_list);

    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setWordWrap(true);
    // Plain text, so folder names and problem texts are shown as written and never read as markup.
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Three lines are reserved, so the window keeps its layout as the details text changes length.
    m_details->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_play = button(QStringLiteral("&Играть"), "play", this);
    m_edit = button(QStringLiteral("&Редактировать"), "edit", this);
    m_new = button(QStringLiteral("&Новый квест…"), "newQuest", this);
    m_open = button(QStringLiteral("&Открыть…"), "open", this);
    m_rename = button(QStringLiteral("&Переименовать…"), "rename", this);
    m_delete = button(QStringLiteral("&Удалить"), "delete", this);
    m_help = button(QStringLiteral("&Справка"), "help", this);
    m_about = button(QStringLiteral("О про&грамме…"), "about", this);
    m_close = button(QStringLiteral("&Закрыть"), "close", this);
    (editing ? m_edit : m_play)->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_play, m_edit})
        buttons->addWidget(b);
    // The spacings split the buttons into groups: open the quest, make or find one, change the
    // user's own, and the window's own buttons, which the stretch keeps at the bottom.
    buttons->addSpacing(fontMetrics().lineSpacing());
    for (QPushButton* b : {m_new, m_open})
        buttons->addWidget(b);
    buttons->addSpacing(fontMetrics().lineSpacing());
    for (QPushButton* b : {m_rename, m_delete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {m_help, m_about, m_close})
        buttons->addWidget(b);
    auto* listAndButtons = new QHBoxLayout;
    listAndButtons->addWidget(m_list, 1);
    listAndButtons->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(listAndButtons, 1);
    layout->addWidget(m_details);
    resize(720, 400);
}

void LauncherWindow::makeActions()
{
    // The context menu's commands, with the keys that work anywhere in the window.
    auto action = [this](const QString& text, const QKeySequence& key, auto handler) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        addAction(a);
        // Play and Edit get no key here: Enter and a double click reach them through the list's
        // opened signal and openChosen().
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

    // Each change of the chosen row updates the buttons, the actions and the details text.
    connect(m_list, &QTreeWidget::currentItemChanged, this, ui::guarded([this] { showCurrent(); }));
    connect(m_list, &QuestList::opened, this, ui::guarded([this] { openChosen(); }));
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ui::guard([this, at] { showContextMenu(at); }); });
    connect(m_play, &QPushButton::clicked, this, ui::guarded([this] { play(); }));
    connect(m_edit, &QPushButton::clicked, this, ui::guarded([this] { edit(); }));
    connect(m_new, &QPushButton::clicked, this, ui::guarded([this] { askNewQuest(); }));
    connect(m_open, &QPushButton::clicked, this, ui::guarded([this] { askOpen(); }));
    connect(m_rename, &QPushButton::clicked, this, ui::guarded([this] { askRename(); }));
    connect(m_delete, &QPushButton::clicked, this, ui::guarded([this] { deleteCurrent(); }));
    connect(m_help, &QPushButton::clicked, this, ui::guarded([this] { showHelp(); }));
    connect(m_about, &QPushButton::clicked, this, ui::guarded([this] { showAbout(); }));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // A button that chose another quest gives the focus back to the list: Enter opens that quest.
    for (QPushButton* b : {m_new, m_open, m_rename, m_delete})
        connect(b, &QPushButton::clicked, m_list, qOverload<>(&QWidget::setFocus));
}

// The chosen folder and row are read before m_quests is replaced, because currentQuest() indexes
// m_quests by row.
void LauncherWindow::refresh()
{
    const QString chosen = currentQuest() ? currentQuest()->folder : QString();
    const int chosenRow = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_quests = listedQuests(m_userRoot, m_installedRoot, m_opened);

    // While the list is refilled, currentItemChanged stays silent, so showCurrent() runs only
    // once, below, against the finished list.
    const QSignalBlocker quiet(m_list);
    m_list->showQuests(m_quests, m_installedRoot);
    if (!selectQuest(chosen) && !m_quests.empty()) {
        // A quest gone meanwhile (deleted, renamed): its neighbour is chosen.
        const int row = std::clamp(chosenRow, 0, static_cast<int>(m_quests.size()) - 1);
        m_list->setCurrentItem(m_list->topLevelItem(row));
    }
    showCurrent();
    // The watched folders are replaced on each refresh, so folders made or removed since the last
    // one are followed.
    m_watch->watch(watchedFolders(m_quests, m_userRoot, m_installedRoot));
    emit listed();
}

// The pointer points into m_quests and is only good until the next refresh(). The null check on
// m_list lets it be called before the controls exist.
const QuestEntry* LauncherWindow::currentQuest() const
{
    const int row = m_list ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    return row >= 0 && row < static_cast<int>(m_quests.size()) ? &m_quests[row] : nullptr;
}

bool LauncherWindow::selectQuest(const QString& folder)
{
    for (size_t row = 0; row < m_quests.size(); ++row) {
        // Entries are compared with the absolute form of `folder`; an empty folder never matches,
        // so nothing is chosen for it.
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
    // Playing and editing need a readable quest; renaming and deleting need one of the user's own.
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
    // An unreadable quest shows its problem in place of its folder.
    QString text =
        quest->readable ? QStringLiteral("Папка: %1").arg(native(quest->folder)) : quest->problem;
    if (!quest->origin.isEmpty())
        text += QStringLiteral("\nСкопирован из: %1").arg(native(quest->origin));
    if (quest->place == QuestPlace::Installed)
        text += QStringLiteral("\nУстановлен вместе с программой: для правки будет сделана копия.");
    m_details->setText(text);
}

// The quests are copied out of the list before anything that may show a window: the list may
// be read again meanwhile.
std::optional<QuestEntry> LauncherWindow::questToOpen()
{
    const QuestEntry* quest = currentQuest();
    if (!quest)
        return std::nullopt;
    if (!quest->readable) {
        // An unreadable quest is reported here and nothing is opened.
        tell(quest->problem);
        return std::nullopt;
    }
    return *quest;
}

// Only a quest in the user's folder comes back, as a copy; installed quests give nullopt, so
// rename and delete do nothing for them.
std::optional<QuestEntry> LauncherWindow::ownQuest() const
{
    const QuestEntry* quest = currentQuest();
    if (!quest || quest->place != QuestPlace::User)
        return std::nullopt;
    return *quest;
}

void LauncherWindow::openChosen()
{
    // Enter and a double click edit in Edit mode and play otherwise.
    m_mode == LauncherMode::Edit ? edit() : play();
}

void LauncherWindow::play()
{
    const std::optional<QuestEntry> quest = questToOpen();
    if (!quest)
        return;
    try {
        // The handle that start() returns is dropped: players are not followed, unlike editors.
        m_programs.start(kPlayer, quest->folder, {});
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::edit()
{
    const std::optional<QuestEntry> quest = questToOpen();
    if (!quest)
        return;
    try {
        const EditPlace place = chooseEditPlace(*quest, m_userRoot, m_installedRoot);
        // The copy that stands for the quest is named before its editor starts; when one runs
        // on it already, the user is told that instead.
        if (!place.notice.isEmpty() && (place.copied || !m_editors.isOpen(place.folder))) {
            // refresh() comes first so that a copy made just now is listed and can be chosen.
            refresh();
            selectQuest(place.folder);
            tell(place.notice);
        }
        startEditor(place.folder, namedInText(*quest));
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::startEditor(const QString& folder, const QString& shownName)
{
    // m_editors only counts editors that this window started; one started elsewhere is caught by
    // the editor lock in runEditor.
    if (m_editors.isOpen(folder)) {
        tell(QStringLiteral("Квест %1 уже открыт в редакторе. Перейдите в его окно: второй "
                            "редактор того же квеста не открывается.")
                 .arg(shownName));
        return;
    }
    // The editor runs under a launcher of its own, which holds the quest's lock while it runs.
    m_editors.add(folder, m_programs.start(kLauncher, folder, {kRunEditorOption}));
}

// Returns true after telling the user why, with `what` as the verb in the message; false when no
// editor of this window runs on the quest.
bool LauncherWindow::refuseWhileEdited(const QuestEntry& quest, const QString& what)
{
    if (!m_editors.isOpen(quest.folder))
        return false;
    tell(QStringLiteral("Квест %1 открыт в редакторе. Закройте редактор, чтобы %2 квест.")
             .arg(namedInText(quest), what));
    return true;
}

// Returns the reason as text instead of telling it, so the name dialog's callback receives it; an
// empty string means the quest was made. A failure to start the editor is told instead, because
// the quest exists by then.
QString LauncherWindow::makeQuest(const QString& name)
{
    QString folder;
    try {
        folder = createQuest(m_userRoot, name);
    } catch (const LauncherError& error) {
        return error.message();
    }
    // refresh() comes before selectQuest so that the new folder is in m_quests.
    refresh();
    selectQuest(folder);
    try {
        startEditor(folder, QStringLiteral("«%1»").arg(name));
    } catch (const LauncherError& error) {
        tell(error.message());
    }
    return {};
}

void LauncherWindow::newQuest(const QString& name)
{
    if (const QString refused = makeQuest(name); !refused.isEmpty())
        tell(refused);
}

QString LauncherWindow::renameTo(const QString& name)
{
    // With no quest of the user's chosen, an empty string comes back, which reads as success.
    const std::optional<QuestEntry> quest = ownQuest();
    if (!quest)
        return {};
    // Checked again here, because an editor may have started while the dialog was open.
    if (m_editors.isOpen(quest->folder))
        return QStringLiteral("Квест %1 открыт в редакторе. Закройте редактор, чтобы "
                              "переименовать квест.")
            .arg(namedInText(*quest));
    try {
        const QString folder = renameQuest(*quest, name);
        refresh();
        selectQuest(folder);
    } catch (const LauncherError& error) {
        return error.message();
    }
    return {};
}

void LauncherWindow::renameCurrent(const QString& name)
{
    if (const QString refused = renameTo(name); !refused.isEmpty())
        tell(refused);
}

void LauncherWindow::deleteCurrent()
{
    const std::optional<QuestEntry> quest = ownQuest();
    if (!quest || refuseWhileEdited(*quest, QStringLiteral("удалить")))
        return;
    const QString question =
        QStringLiteral("Удалить квест %1?\n\nЕго папка будет перемещена в корзину, откуда её "
                       "можно вернуть.")
            .arg(namedInText(*quest));
    // Only choice 0, Удалить, goes on; any other answer leaves the quest as it is.
    if (ui::askBox(question, {QStringLiteral("Удалить"), QStringLiteral("Отмена")}, this) != 0)
        return;
    try {
        trashQuest(*quest);
    } catch (const LauncherError& error) {
        tell(error.message());
    }
    // The list is read again even after a failure, so it shows the folders as they now are on
    // disk.
    refresh();
}

void LauncherWindow::openPath(const QString& path)
{
    const OpenChoice choice = chooseOpen(path);
    switch (choice.kind) {
    case OpenChoice::Kind::ListFolder:
        listFolder(choice.path);
        break;
    case OpenChoice::Kind::PlayFile:
        playFile(choice.path);
        break;
    // The file is played only when the user answers with choice 0, Играть.
    case OpenChoice::Kind::OfferFile:
        if (ui::askBox(choice.text, {QStringLiteral("Играть"), QStringLiteral("Отмена")}, this) ==
            0)
            playFile(choice.path);
        break;
    case OpenChoice::Kind::Refuse:
        tell(choice.text);
        break;
    }
}

void LauncherWindow::listFolder(const QString& folder)
{
    // A folder that is already listed is not added again, so m_opened holds no duplicates from
    // this check; it lasts for the life of the window.
    if (!isListed(m_quests, folder))
        m_opened << folder;
    refresh();
    selectQuest(folder);
    // A listed folder whose quest cannot be read is chosen, and its problem is told at once.
    if (const QuestEntry* quest = currentQuest(); quest && !quest->readable)
        tell(quest->problem);
}

void LauncherWindow::playFile(const QString& file)
{
    // The launcher itself plays the file, as from the command line: the private folder that a
    // file of another name needs lasts as long as that player, not as this window.
    try {
        // readSummary runs inside the try first, so an error it raises is told in this window
        // before any launcher starts.
        readSummary(file);
        // The new launcher works in the file's folder and gets the file as its one argument; its
        // handle is dropped.
        m_programs.start(kLauncher, QFileInfo(file).absolutePath(), {file});
    } catch (const LauncherError& error) {
        tell(error.message());
    }
}

void LauncherWindow::askNewQuest()
{
    QuestNameDialog dialog(
        QStringLiteral("Новый квест"),
        QStringLiteral("Название квеста (так будут названы его первая комната и папка):"), {},
        [this](const QString& name) { return makeQuest(name); }, this);
    dialog.exec();
}

void LauncherWindow::askRename()
{
    const std::optional<QuestEntry> quest = ownQuest();
    // The refusal comes before the dialog, so the user does not type a name that cannot be used.
    if (!quest || refuseWhileEdited(*quest, QStringLiteral("переименовать")))
        return;
    QuestNameDialog dialog(
        QStringLiteral("Переименовать квест"),
        QStringLiteral("Новое название папки квеста %1:").arg(namedInText(*quest)), quest->name(),
        [this](const QString& name) { return renameTo(name); }, this);
    dialog.exec();
}

void LauncherWindow::askOpen()
{
    QuestFileDialog dialog(this);
    // An accepted dialog with nothing chosen opens nothing.
    if (dialog.exec() == QDialog::Accepted && !dialog.chosen().isEmpty())
        openPath(dialog.chosen());
}

void LauncherWindow::showContextMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_list->currentItem();
    // With no row chosen there is nothing for the menu to act on, so it does not open.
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
    // The menu's point is in viewport coordinates and is mapped to the screen; exec() blocks until
    // a command is chosen or the menu closes.
    menu.exec(m_list->viewport()->mapToGlobal(where));
}

void LauncherWindow::showHelp()
{
    // The help names the command that Enter runs in this window's mode.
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
            "Новый квест… — создать новый квест с первой комнатой и открыть его в редакторе.\n"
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
    // Each time the window becomes active the quests are read again, inside ui::guard, after the
    // base class has handled the event.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ui::guard([this] { refresh(); });
}

void LauncherWindow::tell(const QString& text)
{
    ui::messageBox(text, this);
}

} // namespace virn::launcher
