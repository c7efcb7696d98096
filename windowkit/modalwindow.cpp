/*
 * Runs a window modally until it closes and is destroyed, or, while a test handler is set, hands
 * the window to the handler and then closes and deletes it. A QDialog runs its own exec(); any
 * other widget waits in a local event loop that its destroyed signal ends.
 */
#include "modalwindow.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace virn::ui {

namespace {

std::function<void(QWidget&)>& modalHandler()
{
    static std::function<void(QWidget&)> handler;
    return handler;
}

} // namespace

void showModal(QWidget* window)
{
    QPointer<QWidget> guardedWindow(window);
    // Closing then destroys the window, which is what ends the local loop below through destroyed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    if (modalHandler()) {
        window->show();
        modalHandler()(*window);
        if (guardedWindow)
            guardedWindow->close();
        // The QPointer is null if the handler already deleted the window, and deleting null does
        // nothing.
        delete guardedWindow.data();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

namespace testing {

void setModalHandler(std::function<void(QWidget&)> handler)
{
    modalHandler() = std::move(handler);
}

} // namespace testing

} // namespace virn::ui
