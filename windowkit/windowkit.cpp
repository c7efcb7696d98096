/*
 * Gathers the program's window services: the application title, the dialog fonts, message and
 * asking boxes, modal showing and the fatal error report. Three test handlers live in
 * function-local statics; while one is set, the matching box or modal wait is handed to it instead
 * of being shown. An exception escaping an event, caught in Application::notify() or in guard(),
 * goes through reportEscaped() to reportFatal(). That report writes to stderr, shows a message box
 * and ends the process with status 1.
 */
#include "windowkit.h"

#include <QDialog>
#include <QEventLoop>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace virn::ui {

namespace {

// Each store is a function-local static, so it is built on its first call and never depends on the
// order in which globals are initialised.
QString& titleStorage()
{
    static QString title;
    return title;
}

std::function<void(const testing::ShownMessage&)>& messageHandler()
{
    static std::function<void(const testing::ShownMessage&)> handler;
    return handler;
}

std::function<int(const testing::ShownMessage&)>& questionHandler()
{
    static std::function<int(const testing::ShownMessage&)> handler;
    return handler;
}

std::function<void(QWidget&)>& modalHandler()
{
    static std::function<void(QWidget&)> handler;
    return handler;
}

// The error number of a failure that is not the run time's own (a C++ exception).
constexpr int kInternalError = 51;

// The one way an error that no handler caught ends the program.
[[noreturn]] void reportEscaped(const std::exception& error)
{
    // A RuntimeError keeps its own number; any other std::exception becomes error 51, with its
    // what() text decoded from the local 8-bit encoding.
    if (const auto* runtimeError = dynamic_cast<const RuntimeError*>(&error))
        reportFatal(*runtimeError);
    reportFatal(RuntimeError(
        kInternalError,
        QStringLiteral("Внутренняя ошибка: %1").arg(QString::fromLocal8Bit(error.what()))));
}

// Before a window is first shown its frame is not known yet, so its client area is centred;
// once shown, its frame is.
void centreIn(QWidget& window, const QRect& area)
{
    if (!window.isVisible()) {
        window.setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), area));
        return;
    }
    QRect placed = window.frameGeometry();
    placed.moveCenter(area.center());
    window.move(placed.topLeft());
}

QString pickSansSerif()
{
    // The first name in the list below that is installed with Cyrillic letters wins, matched
    // without regard to case; when none is, the system's general font family is used.
    const QStringList families = QFontDatabase::families(QFontDatabase::Cyrillic);
    // Liberation Sans is about as wide as the face the windows were drawn for; the wider DejaVu
    // Sans would wrap the fixed texts a word early.
    for (const char* name : {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                             "DejaVu Sans", "Noto Sans", "FreeSans"}) {
        if (families.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

// The title is stored before the translation and font are set up, and setFont() makes dialogFont()
// the default for every widget made afterwards.
Application::Application(int& argc, char** argv, const QString& title) : QApplication(argc, argv)
{
    setApplicationTitle(title);
    setApplicationName(title);
    loadToolkitTranslation(*this);
    setFont(dialogFont());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Nothing follows the catch because reportEscaped() never returns.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportEscaped(error);
    }
}

QString applicationTitle()
{
    return titleStorage();
}

void setApplicationTitle(const QString& title)
{
    titleStorage() = title;
}

Qt::WindowFlags fixedWindowFlags(Qt::WindowType type, Border border)
{
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border == Border::FixedDialog)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    return flags;
}

void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        centreIn(window, screen->availableGeometry());
}

void centreOver(QWidget& window, const QWidget* owner)
{
    if (owner)
        centreIn(window, owner->frameGeometry());
    else
        centreOnScreen(window);
}

QFont msSansSerif(qreal pointSize, bool bold)
{
    // The family is chosen once, on the first call, and reused by every later font.
    static const QString family = pickSansSerif();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont dialogFont()
{
    return msSansSerif(8.25);
}

void messageBox(const QString& text, QWidget* parent)
{
    // A message box reaches the handler with an empty answers list.
    if (messageHandler()) {
        messageHandler()({applicationTitle(), text, {}});
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), QString(), QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    // Qt would guess from the text whether it is markup: a quest's "<b>" is text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

int askBox(const QString& text, const QStringList& answers, QWidget* parent)
{
    // At least one answer is required: buttons.first() and buttons.last() below read from the
    // list.
    Q_ASSERT(!answers.isEmpty());
    if (questionHandler())
        return questionHandler()({applicationTitle(), text, answers});
    if (messageHandler()) {
        messageHandler()({applicationTitle(), text, answers});
        // With only a message handler, the result is the last answer, the same one Esc would give.
        return static_cast<int>(answers.size()) - 1;
    }
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), QString(), QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    QList<QAbstractButton*> buttons;
    for (const QString& answer : answers)
        buttons.append(box.addButton(answer, QMessageBox::ActionRole));
    // The buttons take ActionRole so they keep the order of `answers`. With {"Да", "Нет"}, Enter
    // returns 0, while Esc and the close box return 1.
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(buttons.last());
    box.exec();
    const auto chosen = buttons.indexOf(box.clickedButton());
    // An index of -1 means no listed button was clicked, which is also treated as the last answer.
    return chosen < 0 ? static_cast<int>(answers.size()) - 1 : static_cast<int>(chosen);
}

void showModal(QWidget* window)
{
    // The QPointer goes null if the handler or close() destroys the window, so the delete below
    // can never free it twice.
    QPointer<QWidget> guardedWindow(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    if (modalHandler()) {
        window->show();
        modalHandler()(*window);
        if (guardedWindow)
            guardedWindow->close();
        // WA_DeleteOnClose only schedules deletion, so the window is deleted here at once instead
        // of on a later pass of the event loop.
        delete guardedWindow.data();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    // A plain widget has no exec(), so a local loop runs until the deferred deletion that
    // WA_DeleteOnClose causes after closing emits destroyed().
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

void reportFatal(const RuntimeError& error)
{
    const QString text = QStringLiteral("Ошибка выполнения '%1':\n\n%2")
                             .arg(error.number())
                             .arg(error.description());
    // The report reaches stderr before the box is shown, so it is kept even if the box never
    // appears.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    messageBox(text);
    // The program ends here, from however deep a modal loop: nothing after the report runs.
    std::fflush(nullptr);
    ::_exit(1);
}

void guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        reportEscaped(error);
    }
}

namespace testing {

void setMessageHandler(std::function<void(const ShownMessage&)> answer)
{
    messageHandler() = std::move(answer);
}

void setQuestionHandler(std::function<int(const ShownMessage&)> answer)
{
    questionHandler() = std::move(answer);
}

void setModalHandler(std::function<void(QWidget&)> handler)
{
    modalHandler() = std::move(handler);
}

// The application title is not part of the reset and stays as it was.
void reset()
{
    messageHandler() = nullptr;
    questionHandler() = nullptr;
    modalHandler() = nullptr;
}

} // namespace testing

} // namespace virn::ui
