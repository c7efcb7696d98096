#pragma once

#include "runtimeerror.h"

#include <QApplication>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QWidget;

namespace virn::ui {

/// The program's application: it carries the application title ("Virn" or "Virnedit"), and
/// its event dispatch is the last guard against an error that reached Qt unhandled.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv, const QString& title);
    bool notify(QObject* receiver, QEvent* event) override;
};

/// Installs Qt's own translation for the user's locale (its standard buttons, context menus
/// and dialogs), from Qt's translations folder; English stays where there is none. Returns
/// whether one was installed.
bool loadToolkitTranslation(QCoreApplication& app);

/// The application title that captions message boxes and the error report.
QString applicationTitle();
void setApplicationTitle(const QString& title);

/// Twips to pixels: 15 twips a pixel at 96 dpi; Qt scales logical pixels on other screens.
constexpr int px(int twips)
{
    return twips / 15;
}
constexpr QRect pxRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

/// The two fixed borders that the system's windows have: thin ("fixed single") and dialog
/// ("fixed dialog"). Either way the user cannot resize the window.
enum class Border
{
    FixedSingle,
    FixedDialog,
};

/// The flags of a window of `type` (Qt::Window or Qt::Dialog) with a fixed border: a caption
/// with the system menu and the close box, no minimise or maximise box.
Qt::WindowFlags fixedWindowFlags(Qt::WindowType type, Border border);

/// Moves `window` so that it is centred on the free area of its screen: its client area
/// before it is first shown, its frame after.
void centreOnScreen(QWidget& window);
/// Moves `window` in the same way so that it is centred over the frame of `owner`, or on the
/// screen when there is no owner.
void centreOver(QWidget& window, const QWidget* owner);

/// The standard dialog font, or "MS Sans Serif" of the given size: that face where it is
/// installed, else a sans-serif substitute with Cyrillic letters.
QFont dialogFont();
QFont msSansSerif(qreal pointSize, bool bold = false);

/// The message box of the system: the text, one OK button, no icon, the application title as
/// its caption, modal over `parent` (the active window when null). Returns when dismissed.
/// The text is shown exactly as written: markup in it is text, never formatting.
void messageBox(const QString& text, QWidget* parent = nullptr);

/// A message box that asks: the text as written, one button for each of `answers` in that
/// order, no icon, the application title as its caption, modal over `parent` (the active window
/// when null). Enter takes the first answer, Esc and the close box the last. Returns the index
/// of the answer chosen.
int askBox(const QString& text, const QStringList& answers, QWidget* parent = nullptr);

/// Shows `window` modal and returns after it has closed; the window is destroyed then.
void showModal(QWidget* window);

/// Reports an error that no handler caught, with its number and description, titled with the
/// application title, and ends the program with exit status 1.
[[noreturn]] void reportFatal(const RuntimeError& error);

/// Runs one event handler. An error escaping it is reported and ends the program, from inside
/// nested modal loops too: no exception ever reaches Qt's event loop.
void guard(const std::function<void()>& handler);

/// `handler` wrapped in guard(), for connecting to a signal.
template <typename F> auto guarded(F handler)
{
    return [handler = std::move(handler)](auto&&...) { guard(handler); };
}

/// Assistive tools meet the children of `container` in their places on the screen, top to
/// bottom, instead of the order they were made in; nothing on the screen changes.
void listInVisualOrder(QWidget& container);

/// Enter and Return (the main keyboard's and the keypad's) press `button` while the focus is
/// in `area` or any control inside it when this is called, as a click does: nothing happens
/// while the button is disabled.
void pressOnEnterWithin(QWidget& area, QAbstractButton& button);

/// Seams for tests, so that offscreen tests never block on a modal window.
namespace testing {

struct ShownMessage
{
    QString title;
    QString text;
    QStringList answers; // an asking box's buttons; empty for a message box
};

/// While set, message boxes are not shown: each is handed to `answer` and counts as dismissed
/// when it returns. An asking box goes there too while no question handler is set, and then
/// takes its last answer, the one of Esc.
void setMessageHandler(std::function<void(const ShownMessage&)> answer);
/// While set, asking boxes are not shown: each is handed to `answer`, whose result is the
/// index of the answer chosen.
void setQuestionHandler(std::function<int(const ShownMessage&)> answer);
/// While set, showModal() shows the window, hands it to `handler` instead of waiting for the
/// user, then closes and destroys it.
void setModalHandler(std::function<void(QWidget&)> handler);
/// Removes every handler.
void reset();

} // namespace testing

} // namespace virn::ui
