#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace virn::ui {

/// The message box of the system: the text, one OK button, no icon, the application title as
/// its caption, modal over `parent` (the active window when null). Returns when dismissed.
/// The text is shown exactly as written: markup in it is text, never formatting.
void messageBox(const QString& text, QWidget* parent = nullptr);

/// A message box that asks: the text as written, one button for each of `answers` in that
/// order, no icon, the application title as its caption, modal over `parent` (the active window
/// when null). Enter takes the first answer, Esc and the close box the last. Returns the index
/// of the answer chosen.
int askBox(const QString& text, const QStringList& answers, QWidget* parent = nullptr);

/// Seams for tests, so that offscreen tests never block on a message box.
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
/// Removes every handler: these two and that of modal windows (setModalHandler()).
void reset();

} // namespace testing

} // namespace virn::ui
