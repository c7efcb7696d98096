/*
 * Builds the room editor. Each entry of kRows gives one label and one text box, and the box is
 * bound to a field of the data control. Three buttons add, write and delete rows through the
 * cursor, and the menus exit, open the script help or open About. Button errors are shown as a
 * plain message, while data-control errors switch the connection text. Closing defers to
 * DataControl::close, which may keep the window open.
 */
#include "frmvirn.h"

#include "datacontrol.h"
#include "fatalerror.h"
#include "frmabout.h"
#include "help.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "questtable.h"
#include "textbox.h"
#include "twips.h"
#include "windowframe.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace virn::editor {

// Assigned by datPrimaryRS_Error. Only the text is replaced, so it matters for a later opening and
// not for a cursor that is already open.
const QString frmvirn::kConnection351 = QStringLiteral(
    "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=data.mdb");

namespace {

// Negative, so they never collide with an index of lblLabels, whose rows use 0 to 10.
constexpr int kLabel1 = -1; // `Label1`, outside the array lblLabels
constexpr int kLabel2 = -2; // `Label2`

// The window's rows from top to bottom, which is also the focus order of the boxes.
const struct
{
    // Index of the box in txtFields. The rows use each of 0 to 11 once, so every box is created
    // exactly once.
    int box;
    const char* field;
    int label;
    const char* caption;
    int top;
    // Passed to TextBox::setMaxLength. The dthing box takes 50 characters, hist has no limit, and
    // the rest take 40.
    int typingLimit; // 0: none
} kRows[] = {
    {0, "capt", 0, "Заголовок:", 120, 40},        {7, "q1", 7, "Вопрос1:", 480, 40},
    {1, "d1", 1, "Действие1:", 840, 40},          {8, "q2", 8, "Вопрос2:", 1200, 40},
    {2, "d2", 2, "Действие2:", 1560, 40},         {9, "q3", 9, "Вопрос3:", 1920, 40},
    {3, "d3", 3, "Действие3:", 2280, 40},         {11, "q4", kLabel1, "Вопрос4:", 2640, 40},
    {6, "d4", kLabel2, "Действие4:", 3000, 40},   {10, "thing", 10, "Вещь:", 3360, 40},
    {4, "dthing", 4, "Действие вещь:", 3720, 50}, {5, "hist", 5, "История:", 4080, 0},
};
// The only multi-line box; it alone gets a height of 1815 rather than 285.
constexpr int kHistBox = 5;

// The boxes of the fields q1, q2, q3, q4 and thing.
constexpr int kQ1 = 7, kQ2 = 8, kQ3 = 9, kQ4 = 11, kThing = 10;

// Every button shares the top 6000 and the height 375, which ends just above the data control at
// 6405. Auto-default is off, so a focused button never becomes the default one.
QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int width,
                    const char* toolTip)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(ui::pxRect(left, 6000, width, 375));
    b->setToolTip(QString::fromUtf8(toolTip));
    b->setAutoDefault(false);
    return b;
}

// The keys that move between rooms as the bar's buttons do, from any control of the window.
const struct
{
    const char* button;
    QKeyCombination keys;
} kRecordKeys[] = {
    {"MoveFirst", Qt::ControlModifier | Qt::Key_Home},
    {"MovePrevious", Qt::ControlModifier | Qt::Key_PageUp},
    {"MoveNext", Qt::ControlModifier | Qt::Key_PageDown},
    {"MoveLast", Qt::ControlModifier | Qt::Key_End},
};

// Leaves the room keys to the window's shortcuts: a text box would otherwise take Ctrl+Home and
// Ctrl+End for moving its cursor.
class RoomKeysPass : public QObject
{
public:
    using QObject::QObject;

protected:
    // Ignoring ShortcutOverride and returning true keeps the box from claiming the key, so Qt
    // offers the key to the window's QShortcut. Any other event passes through untouched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const QKeyCombination pressed = static_cast<QKeyEvent*>(event)->keyCombination();
        for (const auto& key : kRecordKeys) {
            if (pressed == key.keys) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

frmvirn::frmvirn(QWidget* parent) : QMainWindow(parent)
{
    setWindowFlags(ui::fixedWindowFlags(Qt::Window, ui::Border::FixedDialog));
    setWindowTitle(QStringLiteral("virn Level Editor"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The client size is fixed. With SetFixedSize, the main window sizes itself to the client plus
    // the menu bar.
    client->setFixedSize(ui::px(5865), ui::px(6735));
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Created before the rows, because each box is bound to it as soon as the box is made.
    datPrimaryRS = new DataControl(client);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    datPrimaryRS->setGeometry(ui::pxRect(0, 6405, 5865, 330));

    QWidget* previous = nullptr;
    for (const auto& row : kRows) {
        auto* label = new QLabel(QString::fromUtf8(row.caption), client);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(ui::pxRect(120, row.top, 1575, 255));
        // Rows marked with kLabel1 or kLabel2 get the separate Label1 or Label2 instead of an
        // entry of lblLabels.
        if (row.label == kLabel1) {
            label->setObjectName(QStringLiteral("Label1"));
            Label1 = label;
        } else if (row.label == kLabel2) {
            label->setObjectName(QStringLiteral("Label2"));
            Label2 = label;
        } else {
            label->setObjectName(QStringLiteral("lblLabels(%1)").arg(row.label));
            lblLabels.add(row.label, label);
        }

        const bool multiLine = row.box == kHistBox;
        auto* box =
            new TextBox(multiLine ? TextBox::Kind::MultiLine : TextBox::Kind::SingleLine, client);
        box->setObjectName(QStringLiteral("txtFields(%1)").arg(row.box));
        box->setGeometry(ui::pxRect(1800, row.top, 3975, multiLine ? 1815 : 285));
        box->setMaxLength(row.typingLimit);
        txtFields.add(row.box, box);
        // Binding registers the box with the data control. The control fills the box from the
        // current row and turns its edits into pending changes.
        datPrimaryRS->bind(*box, QLatin1String(row.field));
        // Chains the tab order in kRows order, so focus moves down the screen rather than by box
        // index; the three buttons continue the chain after the history box.
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }

    cmdAdd = button(client, "cmdAdd", "&Добавить", 120, 1695, "Добавить новую запись");
    CmdUpdate = button(client, "CmdUpdate", "&Обновить", 1920, 1815,
                       "Нажимаете, когда внесли изменения в существ. запись");
    cmdDelete = button(client, "cmdDelete", "Удалить", 3840, 1815, "Удалить текущую запись");
    for (QWidget* next : {static_cast<QWidget*>(cmdAdd), static_cast<QWidget*>(CmdUpdate),
                          static_cast<QWidget*>(cmdDelete)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    connect(cmdAdd, &QPushButton::clicked, this, ui::guarded([this] { cmdAdd_Click(); }));
    connect(CmdUpdate, &QPushButton::clicked, this, ui::guarded([this] { CmdUpdate_Click(); }));
    connect(cmdDelete, &QPushButton::clicked, this, ui::guarded([this] { cmdDelete_Click(); }));

    // Connected before the window is shown. The data control opens on its first show, so the first
    // move also sets the caption.
    connect(datPrimaryRS, &DataControl::moveComplete, this,
            ui::guarded([this] { datPrimaryRS_MoveComplete(); }));
    // The slot takes none of the signal's arguments, so cancelDisplay stays unset and the control
    // still shows the error.
    connect(datPrimaryRS, &DataControl::error, this, ui::guarded([this] { datPrimaryRS_Error(); }));

    mnu_File = menuBar()->addMenu(QStringLiteral("Файл"));
    mnu_File->setObjectName(QStringLiteral("mnu_File"));
    mnu_FileExit = mnu_File->addAction(QStringLiteral("Выход"));
    mnu_FileExit->setObjectName(QStringLiteral("mnu_FileExit"));
    mnu_Help = menuBar()->addMenu(QStringLiteral("Помощь"));
    mnu_Help->setObjectName(QStringLiteral("mnu_Help"));
    mnu_HelpS = mnu_Help->addAction(QStringLiteral("О скриптах"));
    mnu_HelpS->setObjectName(QStringLiteral("mnu_HelpS"));
    mnu_HelpAbout = mnu_Help->addAction(QStringLiteral("О программе...."));
    mnu_HelpAbout->setObjectName(QStringLiteral("mnu_HelpAbout"));
    connect(mnu_FileExit, &QAction::triggered, this, ui::guarded([this] { mnu_FileExit_Click(); }));
    connect(mnu_HelpS, &QAction::triggered, this, ui::guarded([this] { mnu_HelpS_Click(); }));
    connect(mnu_HelpAbout, &QAction::triggered, this,
            ui::guarded([this] { mnu_HelpAbout_Click(); }));

    // Runs only after all rows and the data control exist, because it looks up their labels, boxes
    // and bar buttons.
    addAssistance();
    txtFields(0).setFocus();
}

frmvirn::~frmvirn() = default;

void frmvirn::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Centres the window only on its first show, so later shows keep the place the window was
    // moved to.
    if (m_placed)
        return;
    m_placed = true;
    ui::centreOnScreen(*this);
}

void frmvirn::closeEvent(QCloseEvent* event)
{
    // The data control writes what is pending; when that fails the author may choose to stay,
    // and only then is the closing refused.
    bool closed = true;
    // closed starts true, so the close is refused only when close() returns false.
    ui::guard([this, &closed] { closed = datPrimaryRS->close(); });
    event->setAccepted(closed);
}

void frmvirn::cmdAdd_Click()
{
    try {
        // AddNew comes first, so if it throws, no box is touched. The filled boxes become pending
        // changes of the new row.
        datPrimaryRS->Recordset().AddNew();
        for (int box : {kQ1, kQ2, kQ3, kQ4, kThing})
            txtFields(box).setText(questtable::kNoChoice);
    } catch (const RuntimeError& error) {
        showButtonError(error);
    }
}

void frmvirn::CmdUpdate_Click()
{
    // Only a box with no character at all is filled; a blank is a text. This step has no
    // error path of its own.
    for (int box : {kQ1, kQ2, kQ3, kThing, kQ4}) {
        if (txtFields(box).text().isEmpty())
            txtFields(box).setText(questtable::kNoChoice);
    }
    try {
        // Affect::All writes every pending change of the cursor, not only those of the current
        // row, and the boxes filled above go with them.
        datPrimaryRS->Recordset().UpdateBatch(Affect::All);
    } catch (const RuntimeError& error) {
        showButtonError(error);
    }
}

void frmvirn::cmdDelete_Click()
{
    try {
        // After the delete, MoveNext steps on; when that passes the end, MoveLast lands on the new
        // last row. Deleting the last of five rows therefore shows the fourth.
        datPrimaryRS->Recordset().Delete(Affect::Current);
        datPrimaryRS->Recordset().MoveNext();
        if (datPrimaryRS->Recordset().Eof())
            datPrimaryRS->Recordset().MoveLast();
    } catch (const RuntimeError& error) {
        showButtonError(error);
    }
}

void frmvirn::datPrimaryRS_MoveComplete()
{
    datPrimaryRS->setCaption(QStringLiteral("Record: ") +
                             QString::number(datPrimaryRS->Recordset().AbsolutePosition()));
}

void frmvirn::datPrimaryRS_Error()
{
    // Runs before the control shows the error, because the notification is raised first.
    datPrimaryRS->setConnectionString(kConnection351);
}

void frmvirn::mnu_FileExit_Click()
{
    close();
}

void frmvirn::mnu_HelpS_Click()
{
    ui::showModal(new help(this));
}

void frmvirn::mnu_HelpAbout_Click()
{
    ui::showModal(new frmAbout(this));
}

// Labels tied to their boxes, names for assistive tools, and keys for the bar's four buttons.
// The bar's buttons still take no focus, so the tab order and the focus stay as they were.
void frmvirn::addAssistance()
{
    auto* keysPass = new RoomKeysPass(this);
    for (const auto& row : kRows) {
        QLabel* label = row.label == kLabel1   ? Label1
                        : row.label == kLabel2 ? Label2
                                               : &lblLabels(row.label);
        TextBox& box = txtFields(row.box);
        // The buddy ties each label to its box. The captions carry no &, so no mnemonic key comes
        // of it.
        label->setBuddy(&box);
        QString name = label->text();
        // The accessible name drops the trailing colon: Вопрос1: becomes Вопрос1.
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        box.editor()->setAccessibleName(name);
        // Installed on the inner editor, which is the widget that receives ShortcutOverride while
        // the box has focus.
        box.editor()->installEventFilter(keysPass);
    }
    for (const auto& key : kRecordKeys) {
        auto* button = datPrimaryRS->findChild<QToolButton*>(QLatin1String(key.button));
        const QKeySequence keys(key.keys);
        // The tooltip is the button's accessible name followed by the keys in native text, as in
        // name (Ctrl+Home).
        button->setToolTip(QStringLiteral("%1 (%2)").arg(button->accessibleName(),
                                                         keys.toString(QKeySequence::NativeText)));
        // The shortcut lives on the window, so it fires from any of its controls. Clicking the
        // button keeps the move on the bar's own path.
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }
}

// The button error path: the description alone; what the earlier steps did stays done.
void frmvirn::showButtonError(const RuntimeError& error)
{
    ui::messageBox(error.description(), this);
}

} // namespace virn::editor
