// Starts as Virnedit does (its window on data.mdb in the working folder; the data control reads
// the whole table while the window loads), then, at the first paint of the window, moves from
// the first room to the last and quits. So the whole process time is the editor's opening and
// that move. With the argument "step" it moves by the bar's next button through every room, as
// an author paging through the quest would; otherwise by one press of its last button.
#include "application.h"
#include "datacontrol.h"
#include "frmvirn.h"

#include <QAbstractButton>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

class MoveAtFirstPaint : public QObject
{
public:
    MoveAtFirstPaint(QWidget& window, bool step) : m_window(window), m_step(step) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_started) {
            m_started = true;
            QTimer::singleShot(0, this, [this] { moveAndQuit(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void moveAndQuit()
    {
        auto* bar = m_window.findChild<virn::editor::DataControl*>("datPrimaryRS");
        const int rooms = bar->Recordset().RecordCount();
        if (m_step) {
            auto* next = bar->findChild<QAbstractButton*>("MoveNext");
            for (int i = 1; i < rooms; ++i)
                next->click();
        } else {
            bar->findChild<QAbstractButton*>("MoveLast")->click();
        }
        std::printf("%d rooms, %s\n", rooms, qPrintable(bar->Caption()));
        m_window.close();
    }

    QWidget& m_window;
    bool m_step;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    virn::ui::Application app(argc, argv, QStringLiteral("Virnedit"));
    const bool step = argc > 1 && qstrcmp(argv[1], "step") == 0;
    virn::editor::frmvirn window;
    MoveAtFirstPaint mover(window, step);
    window.installEventFilter(&mover);
    window.show();
    return app.exec();
}
