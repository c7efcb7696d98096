// virnquest publish and preview: the quest as one self-contained HTML page that plays it.
#include "commandline.h"
#include "commandoutput.h"
#include "commands.h"
#include "nametaken.h"
#include "newname.h"
#include "previewwatch.h"
#include "publishedpage.h"
#include "questtable.h"
#include "roomcount.h"
#include "webquest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace virn::authoring {

namespace {

const QString kStart = QStringLiteral("start");

// The runtime's files, carried in the program: the page's template from web/, the script and
// the style built from web/ (authoring/CMakeLists.txt).
const QString kWebFolder = QStringLiteral(":/web/");

QByteArray webFile(const QString& name)
{
    QFile file(kWebFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeFilesError("no web file " + name.toStdString());
    return file.readAll();
}

QByteArray sourceHash(const QByteArray& text)
{
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

// Replaces the one occurrence of `marker` in `page` by `text`.
void replaceOnce(QByteArray& page, const QByteArray& marker, const QByteArray& text)
{
    const qsizetype at = page.indexOf(marker);
    if (at < 0 || page.indexOf(marker, at + 1) >= 0)
        throw RuntimeFilesError("page template without one " + marker.toStdString());
    page.replace(at, marker.size(), text);
}

// Puts `text` into the element that begins with `elementStart` (its start tag up to the
// closing ">"), with `attributes` added to the tag.
void fillElement(QByteArray& page, const QByteArray& elementStart, const QByteArray& text,
                 const QByteArray& attributes = {})
{
    const qsizetype from = page.indexOf(elementStart);
    const qsizetype to = from < 0 ? -1 : page.indexOf("</script>", from);
    if (to < 0)
        throw RuntimeFilesError("page template without " + elementStart.toStdString());
    page.replace(from + elementStart.size(), to - from - elementStart.size(), text);
    page.insert(from + elementStart.size() - 1, attributes);
}

} // namespace

QByteArray publishedPage(const QByteArray& questJson, const QByteArray& startJson,
                         const QString& name, const PageRuntime& runtime)
{
    // Both built with the program: the modules bundled into one strict script, both minified.
    const QByteArray style = webFile(runtime.style);
    const QByteArray script = webFile(runtime.script);
    // The parser ends an element's raw text at its closing tag; neither may hold one.
    if (style.contains("</") || script.toLower().contains("</script") || script.contains("<!--"))
        throw RuntimeFilesError("runtime text that would end its element");
    QByteArray page = webFile(QStringLiteral("page.html"));
    replaceOnce(page, "<!-- virn:csp -->",
                "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                "script-src " +
                    sourceHash(script) + "; style-src " + sourceHash(style) +
                    (runtime.connectSource.isEmpty() ? QByteArray()
                                                     : "; connect-src " + runtime.connectSource) +
                    "; base-uri 'none'; form-action 'none'\">");
    replaceOnce(page, "<link rel=\"stylesheet\" href=\"page.css\">",
                "<style>" + style + "</style>");
    if (!name.isEmpty()) {
        const QByteArray escapedName = name.toHtmlEscaped().toUtf8();
        replaceOnce(page, "<title>Virn</title>", "<title>" + escapedName + "</title>");
        replaceOnce(page, "<h1 id=\"title\">Virn</h1>",
                    "<h1 id=\"title\">" + escapedName + "</h1>");
    }
    replaceOnce(page, "@VIRN_VERSION@", QCoreApplication::applicationVersion().toUtf8());
    // The first room and the script come before the whole quest, so that the room is shown
    // while the browser still reads the rest. The quest's hash names its save in the browser,
    // without the page hashing megabytes.
    if (!runtime.beforeQuest.isEmpty()) {
        const QByteArray dataStart = "<script type=\"application/json\" id=\"quest-start\">";
        replaceOnce(page, dataStart, runtime.beforeQuest + dataStart);
    }
    fillElement(page, "<script type=\"application/json\" id=\"quest\">", questJson);
    fillElement(page, "<script type=\"application/json\" id=\"quest-start\">", startJson,
                " data-sha256=\"" +
                    QCryptographicHash::hash(questJson, QCryptographicHash::Sha256).toHex() + '"');
    replaceOnce(page, "<script type=\"module\" src=\"page.js\"></script>",
                "<script>" + script + "</script>");
    return page;
}

namespace {

// The quest's name: a data.mdb is named after its folder, as the launcher names quests, any
// other file after itself.
QString questName(const QString& questFile)
{
    const QFileInfo info(questFile);
    QString name = info.completeBaseName();
    if (info.fileName() == questtable::kFileName) {
        name = QFileInfo(info.absolutePath()).fileName();
        if (name.isEmpty())
            name = info.completeBaseName();
    }
    return name;
}

// The name that a published page takes by default: the quest's name with ".html", beside the
// quest.
QString defaultOutput(const QString& questFile)
{
    return QDir::cleanPath(
        QDir(QFileInfo(questFile).path()).filePath(questName(questFile) + QStringLiteral(".html")));
}

// This user's folder of preview pages in the temporary folder, made private the first time, so
// that no other user reads a quest there or puts a file in the way. Nothing, having said why,
// when it cannot be had.
std::optional<QString> previewFolder()
{
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("virnquest-%1").arg(::geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    QString reason;
    struct stat status
    {
    };
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        reason = newname::ioReason(errno);
    else if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
             status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        reason = QStringLiteral("это не ваша закрытая папка.");
    if (reason.isEmpty())
        return folder;
    printError(
        QStringLiteral("virnquest preview: не удается записать временную страницу в «%1»: %2")
            .arg(folder, reason));
    return std::nullopt;
}

// The preview page of the quest file `questFile` in `folder`: one name for each quest file, so
// that each preview replaces the page of the last one.
QString previewPage(const QString& folder, const QString& questFile)
{
    const QFileInfo info(questFile);
    const QString key =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(key), QCryptographicHash::Sha256).toHex();
    return QDir(folder).filePath(QStringLiteral("%1-%2.html")
                                     .arg(QFileInfo(defaultOutput(questFile)).completeBaseName(),
                                          QString::fromLatin1(hash.left(12))));
}

struct Published
{
    QByteArray page;
    int rooms = 0;
    std::optional<int> status; ///< the exit status when the command ends here
};

// Reads the quest of the command line and makes its page, starting at --start or room 1.
Published publish(const CommandLine& line)
{
    const std::optional<qint64> start = line.positiveNumber(kStart, 1);
    if (!start)
        return {{}, 0, kExitUsage};
    const QString file = line.questFile();
    if (!mayReadQuest(file))
        return {{}, 0, kExitUsage};
    Quest quest;
    try {
        quest = readWholeQuest(file);
    } catch (const RuntimeError& error) {
        return {{}, 0, reportError(file, error)};
    }
    if (line.isSet(kStart) && *start > quest.roomCount()) {
        return {{},
                0,
                usageError(line.command(),
                           quest.roomCount() == 0
                               ? QStringLiteral("в квесте нет комнат, начать с комнаты %1 "
                                                "нельзя")
                                     .arg(*start)
                               : QStringLiteral("комнаты %1 в квесте нет: номера комнат от 1 "
                                                "до %2")
                                     .arg(*start)
                                     .arg(quest.roomCount()))};
    }
    try {
        const int startRoom = static_cast<int>(*start);
        return {publishedPage(webQuestJson(quest, startRoom),
                              webStartJson(quest, startRoom, questName(file)), questName(file)),
                static_cast<int>(quest.roomCount()), std::nullopt};
    } catch (const RuntimeFilesError& error) {
        printError(QStringLiteral("virnquest %1: программа повреждена, страницу не собрать (%2)")
                       .arg(line.command(), QString::fromUtf8(error.what())));
        return {{}, 0, kExitUsage};
    }
}

QCommandLineOption startOption()
{
    return {kStart, QStringLiteral("начать игру с комнаты с этим номером (для проверки)"),
            QStringLiteral("N")};
}

} // namespace

int runPublish(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("publish"),
                     QStringLiteral("[-o СТРАНИЦА] [--force] "
                                    "[--start N] [ФАЙЛ]"),
                     QStringLiteral("Собирает из квеста ФАЙЛ одну страницу HTML, в которой квест "
                                    "играется в браузере так же, как в Virn:\nбез сети и без "
                                    "других файлов. По умолчанию страница называется по квесту "
                                    "(data.mdb — по его\nпапке) и ложится рядом с ним; "
                                    "существующий файл заменяется только с --force.\n") +
                         kQuestFileHelp,
                     1);
    line.addOutputOption(QStringLiteral("записать страницу в этот файл"),
                         QStringLiteral("СТРАНИЦА"));
    line.addForceOption(QStringLiteral("заменить страницу, если она уже есть"));
    line.addOption(startOption());
    if (const auto status = line.parse(arguments))
        return *status;

    const QString output = line.hasOutput() ? line.output() : defaultOutput(line.questFile());
    if (namesQuestFile(output, line.questFile()))
        return usageError(line.command(), QStringLiteral("страница не может заменить файл квеста"));
    const Overwrite overwrite = overwriteOf(line);
    if (!mayWriteOutput(line.command(), output, overwrite))
        return kExitUsage;
    const Published published = publish(line);
    if (published.status)
        return *published.status;
    // The page of an installed quest cannot go beside it.
    const QString hint = line.hasOutput() ? QString()
                                          : QStringLiteral("Укажите, куда записать страницу: "
                                                           "virnquest publish -o СТРАНИЦА.html");
    if (!writeOutputFile(line.command(), output, published.page, overwrite, hint))
        return kExitUsage;
    printOut(QStringLiteral("%1: страница квеста, %2").arg(output, roomCountText(published.rooms)));
    return kExitOk;
}

int runPreview(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("preview"), QStringLiteral("[--watch] [--start N] [ФАЙЛ]"),
                     QStringLiteral("Собирает страницу квеста ФАЙЛ во временный файл, открывает "
                                    "её в браузере (xdg-open)\nи выводит путь к ней.\n") +
                         kQuestFileHelp + previewWatchHelp(),
                     1);
    line.addOption(startOption());
    line.addOption(previewWatchOption());
    if (const auto status = line.parse(arguments))
        return *status;
    if (line.isSet(previewWatchOption().names().constFirst()))
        return runPreviewWatch(line);
    const Published published = publish(line);
    if (published.status)
        return *published.status;

    // The page outlives the program: the browser reads it after xdg-open has returned.
    const std::optional<QString> folder = previewFolder();
    if (!folder)
        return kExitUsage;
    const QString path = previewPage(*folder, line.questFile());
    if (!writeOutputFile(line.command(), path, published.page, Overwrite::Always))
        return kExitUsage;
    printOut(path);
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path})) {
        QFile::remove(path);
        printError(QStringLiteral("virnquest preview: не удается открыть страницу: нет "
                                  "программы xdg-open"));
        return kExitUsage;
    }
    return kExitOk;
}

} // namespace virn::authoring
