#include "frmmain.h"

#include "choicegroup.h"
#include "dialogfont.h"
#include "fatalerror.h"
#include "frmabout.h"
#include "frmhowto.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "playericon.h"
#include "pressonenter.h"
#include "twips.h"
#include "visualorder.h"
#include "windowframe.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <limits>

namespace virn {

namespace {

// A room's caption is shown as written: an "&" in it is a character, not an access key.
QString literalCaption(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString captionText(QString shown)
{
    return shown.replace(QLatin1String("&&"), QLatin1String("&"));
}

// A title is shown as written: Qt would otherwise take "[*]" in it for the modified mark.
QString literalTitle(QString text)
{
    return text.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QString titleText(QString shown)
{
    return shown.replace(QLatin1String("[*][*]"), QLatin1String("[*]"));
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent, ui::fixedWindowFlags(Qt::Window, ui::Border::FixedSingle)),
      m_game(*this, m_random)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Virn"));
    setWindowIcon(playerIcon());
    setFont(ui::dialogFont());
    createControls();
    createMenus();
    addAssistance();

    // Thin fixed border: the window is exactly the menu bar over the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    ui::centreOnScreen(*this);

    ui::guard([this] { m_game.StartGame(); });
}

frmMain::~frmMain() = default;

void frmMain::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ui::px(6030), ui::px(4110));
    setCentralWidget(client);

    m_hist = new QPlainTextEdit(client);
    m_hist->setObjectName(QStringLiteral("hist"));
    m_hist->setGeometry(ui::pxRect(120, 120, 5775, 1455));
    m_hist->setReadOnly(true);
    m_hist->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_hist->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_hist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_hist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hist->setTabChangesFocus(true);
    // The story box has the button face for its background, as it was designed.
    QPalette storyColours = m_hist->palette();
    storyColours.setColor(QPalette::Base, storyColours.color(QPalette::Button));
    m_hist->setPalette(storyColours);

    m_act = new QLineEdit(client);
    m_act->setObjectName(QStringLiteral("act"));
    m_act->setGeometry(ui::pxRect(120, 3600, 4455, 375));
    m_act->setMaxLength(std::numeric_limits<int>::max());
    m_act->setToolTip(QStringLiteral("Введите сюда действие."));

    m_goNext = new QPushButton(QStringLiteral("Идти"), client);
    m_goNext->setObjectName(QStringLiteral("go_next"));
    m_goNext->setGeometry(ui::pxRect(4680, 3600, 1215, 375));

    auto* frame = new QGroupBox(QStringLiteral("Выберите действие:"), client);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(ui::pxRect(120, 1680, 5775, 1695));
    // The frame's line runs through the middle of its caption, as the choices' places assume.
    frame->setStyleSheet(QStringLiteral(
        "QGroupBox#Frame1 { border: 2px groove palette(mid); margin-top: 0.5em; }"
        "QGroupBox#Frame1::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));

    struct ChoiceLayout
    {
        int n;
        QRect rect;
    };
    // In creation order; q4 is 8 pixels narrower than the other three.
    const ChoiceLayout layouts[] = {
        {4, ui::pxRect(120, 1320, 5415, 255)},
        {3, ui::pxRect(120, 960, 5535, 255)},
        {2, ui::pxRect(120, 600, 5535, 255)},
        {1, ui::pxRect(120, 240, 5535, 255)},
    };
    auto* choices = new ChoiceGroup(this);
    for (const ChoiceLayout& layout : layouts) {
        auto* button = new ChoiceButton(QStringLiteral("Вопрос%1").arg(layout.n), frame);
        button->setObjectName(QStringLiteral("q%1").arg(layout.n));
        button->setGeometry(layout.rect);
        choices->addChoice(button, layout.n);
        m_choiceButtons[layout.n - 1] = button;
        // Selected without a click: it acts as the click it stands for, once.
        const int n = layout.n;
        connect(button, &QRadioButton::toggled, this, [this, button, n](bool checked) {
            if (checked && !button->clicking() && !m_selecting)
                ui::guard([this, n] { m_game.PickChoice(n); });
        });
    }

    // The frame comes first in the tab order but takes no focus, so q1 has it at the start.
    QWidget::setTabOrder(choice(1), choice(2));
    QWidget::setTabOrder(choice(2), choice(3));
    QWidget::setTabOrder(choice(3), m_goNext);
    QWidget::setTabOrder(m_goNext, m_act);
    QWidget::setTabOrder(m_act, m_hist);
    QWidget::setTabOrder(m_hist, choice(4));
    choice(1)->setFocus();

    connect(choices, &QButtonGroup::idClicked, this,
            [this](int n) { ui::guard([this, n] { m_game.PickChoice(n); }); });
    connect(m_goNext, &QPushButton::clicked, this, ui::guarded([this] { m_game.SubmitAction(); }));
}

void frmMain::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("mnu_File"));
    QAction* fileNew = file->addAction(QStringLiteral("&Новая игра"));
    fileNew->setObjectName(QStringLiteral("mnu_FileNew"));
    file->addSeparator()->setObjectName(QStringLiteral("s"));
    QAction* exit = file->addAction(QStringLiteral("Вы&ход"));
    exit->setObjectName(QStringLiteral("mnu_exit"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Помощь"));
    help->setObjectName(QStringLiteral("mnu_Help"));
    QAction* howTo = help->addAction(QStringLiteral("К&ак играть"));
    howTo->setObjectName(QStringLiteral("mnu_HelpHowTo"));
    QAction* about = help->addAction(QStringLiteral("&О программе"));
    about->setObjectName(QStringLiteral("mnu_HelpAbout"));

    connect(fileNew, &QAction::triggered, this, ui::guarded([this] { m_game.NewGame(); }));
    connect(exit, &QAction::triggered, this, ui::guarded([this] { close(); }));
    connect(howTo, &QAction::triggered, this,
            ui::guarded([this] { ui::showModal(new frmHowTo(this)); }));
    connect(about, &QAction::triggered, this,
            ui::guarded([this] { ui::showModal(new frmAbout(this)); }));
}

// Names for assistive tools and Enter on Go from every control of the window; no control moves
// and the tab order stays.
void frmMain::addAssistance()
{
    m_hist->setAccessibleName(QStringLiteral("История"));
    m_act->setAccessibleName(QStringLiteral("Действие"));
    ui::pressOnEnterWithin(*centralWidget(), *m_goNext);
    // The choices were made from the bottom up; a screen reader lists them as they are seen.
    ui::listInVisualOrder(*choice(1)->parentWidget());
}

QRadioButton* frmMain::choice(int n) const
{
    return m_choiceButtons.at(n - 1);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    ui::guard([this] {
        if (m_unloaded)
            return;
        m_unloaded = true;
        m_game.StopGame();
    });
    event->accept();
}

void frmMain::SetStory(const QString& text)
{
    // The text box takes CR LF, a lone CR and a lone LF each as one line break.
    m_hist->setPlainText(text);
}

void frmMain::SetTitle(const QString& text)
{
    setWindowTitle(literalTitle(text));
}

QString frmMain::GetTitle() const
{
    return titleText(windowTitle());
}

void frmMain::SetChoiceCaption(int n, const QString& text)
{
    choice(n)->setText(literalCaption(text));
}

QString frmMain::GetChoiceCaption(int n) const
{
    return captionText(choice(n)->text());
}

void frmMain::SetChoiceVisible(int n, bool visible)
{
    choice(n)->setVisible(visible);
}

void frmMain::SelectChoice(int n)
{
    // Checking a button by program raises no click in Qt, so the click is passed on here.
    {
        QScopedValueRollback<bool> selecting(m_selecting, true);
        choice(n)->setChecked(true);
    }
    m_game.PickChoice(n);
}

void frmMain::SetActionText(const QString& text)
{
    m_act->setText(text);
}

QString frmMain::GetActionText() const
{
    return m_act->text();
}

void frmMain::SetActionVisible(bool visible)
{
    m_act->setVisible(visible);
}

void frmMain::SetGoEnabled(bool enabled)
{
    m_goNext->setEnabled(enabled);
}

void frmMain::ShowMessage(const QString& text)
{
    ui::messageBox(text, this);
}

} // namespace virn
