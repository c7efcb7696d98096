// Starts, shows one window and quits once that window has painted, so that the whole process
// time is the time to the first window shown. With VIRN_START_PLAYER it starts as the player
// does (main.cpp of virn: its main window on data.mdb in the working folder, the first room
// shown while the window loads); with VIRN_START_TEXT, a Qt program that shows a window of the
// same size with one line of text, which costs Qt its font set-up; with neither, a Qt program
// that only shows an empty window of that size.
#ifdef VIRN_START_PLAYER
#include "application.h"
#include "frmmain.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace {

// Ends the event loop after the watched window's first paint: the quit is queued behind the
// rest of that repaint, its children and the flush to the screen.
class QuitAtFirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
#ifdef VIRN_START_PLAYER
    virn::ui::Application app(argc, argv, QStringLiteral("Virn"));
    virn::frmMain window;
#else
    QApplication app(argc, argv);
    QWidget window;
    window.resize(402, 292);
#ifdef VIRN_START_TEXT
    new QLabel(QStringLiteral("Выберите действие:"), &window);
#endif
#endif
    QuitAtFirstPaint quitter;
    window.installEventFilter(&quitter);
    window.show();
    return app.exec();
}
