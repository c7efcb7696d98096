// The live preview of a quest text: the file read on each save, its quest, map or error sent
// to the open pages.
#include "previewsession.h"

#include "commandline.h"
#include "map.h"
#include "publishedpage.h"
#include "roomgraph.h"
#include "textform.h"
#include "webquest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace virn::authoring {

namespace {

// Editors write a file in steps (truncate, write, rename): it is read once they are done.
constexpr int kSettleMs = 40;

// The live page: the script and style of the live preview, an element that tells the runtime
// so, and the events of its own origin.
PageRuntime livePage(const QByteArray& serial)
{
    PageRuntime runtime;
    runtime.script = QStringLiteral("live.js");
    runtime.style = QStringLiteral("live.css");
    runtime.connectSource = "'self'";
    runtime.beforeQuest = "<div id=\"live\" data-v=\"" + serial + "\" hidden></div>\n";
    return runtime;
}

QByteArray jsonText(const QString& text)
{
    QByteArray out;
    appendJsonText(out, text);
    return out;
}

} // namespace

PreviewSession::PreviewSession(QString questTextPath, int startRoom, PreviewServer& server)
    : m_path(std::move(questTextPath)), m_startRoom(startRoom), m_server(server)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    QObject::connect(&m_settle, &QTimer::timeout, [this] { reread(); });
    const auto changed = [this](const QString&) {
        watchAgain();
        m_settle.start();
    };
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, changed);
}

void PreviewSession::start()
{
    // The folder too: an editor that saves by renaming a new file over the old one leaves the
    // watch on a file that is gone.
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    watchAgain();
    reread();
}

void PreviewSession::watchAgain()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void PreviewSession::setPage(const QByteArray& questJson, const QByteArray& serial)
{
    try {
        m_server.setPage(publishedPage(questJson, livePage(serial)));
        m_pageSet = true;
    } catch (const RuntimeFilesError& error) {
        printError(QStringLiteral("virnquest preview: программа повреждена, страницу не собрать "
                                  "(%1)")
                       .arg(QString::fromUtf8(error.what())));
        QCoreApplication::exit(kExitUsage);
    }
}

void PreviewSession::reread()
{
    QFile file(m_path);
    QByteArray text;
    QString error;
    int errorLine = 0;
    if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("не удается прочитать файл: %1").arg(file.errorString());
    else
        text = file.readAll();
    if (error.isEmpty() && m_read && text == m_lastText)
        return; // the folder changed, or the file was written again as it was
    m_read = true;
    m_lastText = text;

    Quest quest;
    if (error.isEmpty() && text.trimmed().isEmpty())
        error = QStringLiteral("файл пуст, в нём нет ни одной комнаты");
    if (error.isEmpty()) {
        try {
            quest = textform::fromText(text);
        } catch (const textform::TextError& e) {
            error = e.message();
            errorLine = e.line();
        }
    }
    const QByteArray serial = QByteArray::number(++m_serial);
    if (!error.isEmpty()) {
        m_error = errorLine > 0 ? QStringLiteral("строка %1: %2").arg(errorLine).arg(error) : error;
        // A text damaged from the start still gets its page, to show the fault in.
        if (!m_pageSet)
            setPage(webQuestJson(Quest(), 1), "0");
        m_server.publish("fault",
                         "{\"v\":" + serial + ",\"fault\":{\"line\":" +
                             QByteArray::number(errorLine) + ",\"text\":" + jsonText(error) + "}}",
                         {"quest", "map"});
        return;
    }
    m_error.clear();
    m_roomCount = quest.roomCount();
    const int start = std::clamp(m_startRoom, 1, std::max(1, quest.roomCount()));
    const QByteArray questJson = webQuestJson(quest, start);
    // A page loaded from now on starts with this quest; the open ones hear of it.
    setPage(questJson, serial);
    m_server.publish("quest", "{\"v\":" + serial + ",\"quest\":" + questJson + "}", {"fault"});

    QByteArray svg;
    try {
        const RoomGraph graph = buildGraph(quest);
        svg = mapSvg(quest, graph, graph.findings);
    } catch (const std::runtime_error&) {
        svg.clear(); // no map, the game goes on without it
    }
    m_server.publish("map",
                     "{\"v\":" + serial + ",\"svg\":" + jsonText(QString::fromUtf8(svg)) + "}");
}

} // namespace virn::authoring
