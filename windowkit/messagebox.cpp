/*
 * Shows modal message and question boxes captioned with the application title, or hands them to
 * test handlers kept in function-local statics. For askBox, the question handler comes first. With
 * only the message handler set, a question is passed to it and takes its last answer, the Esc one.
 * reset clears both handlers and the modal window handler.
 */
#include "messagebox.h"

#include "applicationtitle.h"
#include "modalwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace virn::ui {

namespace {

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

} // namespace

void messageBox(const QString& text, QWidget* parent)
{
    if (messageHandler()) {
        // Empty answers mark a plain message for the handler.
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
    // Callers must pass at least one answer: first() and last() below need a button, and the
    // assert is compiled out in release builds.
    Q_ASSERT(!answers.isEmpty());
    if (questionHandler())
        return questionHandler()({applicationTitle(), text, answers});
    if (messageHandler()) {
        messageHandler()({applicationTitle(), text, answers});
        // For example, three answers give 2, the same index Esc would choose.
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
    // addButton with a text returns a QPushButton, so the cast holds and Enter presses the first
    // answer.
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(buttons.last());
    box.exec();
    const auto chosen = buttons.indexOf(box.clickedButton());
    // When no listed button was clicked, indexOf gives -1, which maps to the last answer as Esc
    // would.
    return chosen < 0 ? static_cast<int>(answers.size()) - 1 : static_cast<int>(chosen);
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

void reset()
{
    messageHandler() = nullptr;
    questionHandler() = nullptr;
    setModalHandler(nullptr);
}

} // namespace testing

} // namespace virn::ui
