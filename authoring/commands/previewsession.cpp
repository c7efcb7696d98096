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

#include <sys/stat.h>

namespace virn::authoring {

namespace {

// Editors write a file in steps (truncate, write, rename): it is read once they are done.
constexpr int kSettleMs = 40;
// A file saved in place is empty between its truncation and its new text: found empty, it is
// read once more a little later before the page is told so.
constexpr int kEmptyGraceMs = 400;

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
    QObject::connect(&m_settle, &QTimer::timeout, [this] { reread(); });
    const auto changed = [this](const QString&) {
        watchAgain();
        m_settle.start(kSettleMs);
    };
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, changed);
}

void PreviewSession::start()
{
    // The folder too: an editor that saves by renaming a new file over the old one leaves the
    // watch on a file that is gone.
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    reread();
}

void PreviewSession::watchAgain()
{
    // A file renamed over the old one usually ends the old one's watch, but not while another
    // program still holds the old file open: then only its attributes change, and the watch
    // would stay on a file that no name leads to. The inode tells.
    struct stat now = {};
    const bool exists = ::stat(QFile::encodeName(m_path).constData(), &now) == 0;
    const bool watching = m_watcher.files().contains(m_path);
    if (watching && exists && now.st_dev == m_watchedDevice && now.st_ino == m_watchedInode)
        return;
    if (watching)
        m_watcher.removePath(m_path);
    // Taken before the watch is put: should the path change in between, the folder's watch
    // tells, and the next look puts the watch on the newer file.
    if (exists && m_watcher.addPath(m_path)) {
        m_watchedDevice = now.st_dev;
        m_watchedInode = now.st_ino;
    }
}

void PreviewSession::setPage(const Quest& quest, int start, const QByteArray& serial)
{
    try {
        const QString name = QFileInfo(m_path).completeBaseName();
        m_server.setPage(publishedPage(webQuestJson(quest, start), webStartJson(quest, start, name),
                                       name, livePage(serial)));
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
    // The watch first: a save after this reading is heard of, whichever file it writes.
    watchAgain();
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
    const bool empty = error.isEmpty() && text.trimmed().isEmpty();
    if (empty && m_read && !m_emptyAgain) {
        m_emptyAgain = true;
        m_settle.start(kEmptyGraceMs);
        return;
    }
    m_emptyAgain = false;
    m_read = true;
    m_lastText = text;

    Quest quest;
    if (empty)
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
            setPage(Quest(), 1, "0");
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
    setPage(quest, start, serial);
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
