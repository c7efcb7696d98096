// virnquest publish and preview: the quest as one self-contained HTML page that plays it.
#include "commandline.h"
#include "commands.h"
#include "newname.h"
#include "previewwatch.h"
#include "publishedpage.h"
#include "questtable.h"
#include "webquest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace virn::authoring {

namespace {

const QString kOutput = QStringLiteral("output");
const QString kForce = QStringLiteral("force");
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

} // namespace

QByteArray publishedPage(const QByteArray& questJson, const PageRuntime& runtime)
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
    replaceOnce(page, "<script type=\"module\" src=\"page.js\"></script>",
                "<script>" + script + "</script>");
    replaceOnce(page, "@VIRN_VERSION@", QCoreApplication::applicationVersion().toUtf8());
    const QByteArray dataStart = "<script type=\"application/json\" id=\"quest\">";
    if (!runtime.beforeQuest.isEmpty())
        replaceOnce(page, dataStart, runtime.beforeQuest + dataStart);
    const qsizetype from = page.indexOf(dataStart);
    const qsizetype to = from < 0 ? -1 : page.indexOf("</script>", from);
    if (to < 0)
        throw RuntimeFilesError("page template without its quest data");
    // The quest's hash names its save in the browser, without the page hashing megabytes.
    page.replace(from + dataStart.size(), to - from - dataStart.size(), questJson);
    page.replace(from + dataStart.size() - 1, 1,
                 " data-sha256=\"" +
                     QCryptographicHash::hash(questJson, QCryptographicHash::Sha256).toHex() +
                     "\">");
    return page;
}

namespace {

// The name that a published page takes by default: the quest's name with ".html", beside the
// quest. A data.mdb is named after its folder, as the launcher names quests.
QString defaultOutput(const QString& questFile)
{
    const QFileInfo info(questFile);
    QString name = info.completeBaseName();
    if (info.fileName() == questtable::kFileName) {
        name = QFileInfo(info.absolutePath()).fileName();
        if (name.isEmpty())
            name = info.completeBaseName();
    }
    return QDir(info.path()).filePath(name + QStringLiteral(".html"));
}

// Writes `bytes` to a new file beside `path` and renames it into place: the page appears whole
// or not at all, and replaces an existing file only when `replace`. Returns 0 or the errno
// value of the failure.
int writeBeside(const QString& path, const QByteArray& bytes, bool replace)
{
    const QFileInfo info(path);
    const QByteArray temporary = QFile::encodeName(
        QStringLiteral("%1/.%2.%3")
            .arg(info.absolutePath(), info.fileName())
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        ok = written > 0 || (written < 0 && errno == EINTR);
        done += written > 0 ? written : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    ::close(fd);
    if (ok)
        error = newname::moveName(temporary, QFile::encodeName(path), replace);
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

struct Published
{
    QByteArray page;
    std::optional<int> status; ///< the exit status when the command ends here
};

// Reads the quest of the command line and makes its page, starting at --start or room 1.
Published publish(const CommandLine& line)
{
    const std::optional<qint64> start = line.positiveNumber(kStart, 1);
    if (!start)
        return {{}, kExitUsage};
    const QString file = line.questFile();
    if (!mayReadQuest(file))
        return {{}, kExitUsage};
    Quest quest;
    try {
        quest = readWholeQuest(file);
    } catch (const RuntimeError& error) {
        return {{}, reportError(file, error)};
    }
    if (line.isSet(kStart) && *start > quest.roomCount()) {
        return {{},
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
        return {publishedPage(webQuestJson(quest, static_cast<int>(*start))), std::nullopt};
    } catch (const RuntimeFilesError& error) {
        printError(QStringLiteral("virnquest %1: программа повреждена, страницу не собрать (%2)")
                       .arg(line.command(), QString::fromUtf8(error.what())));
        return {{}, kExitUsage};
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
    line.addOption(QCommandLineOption({QStringLiteral("o"), kOutput},
                                      QStringLiteral("записать страницу в этот файл"),
                                      QStringLiteral("СТРАНИЦА")));
    line.addOption(
        QCommandLineOption(kForce, QStringLiteral("заменить страницу, если она уже есть")));
    line.addOption(startOption());
    if (const auto status = line.parse(arguments))
        return *status;

    const QString output =
        line.isSet(kOutput) ? line.value(kOutput) : defaultOutput(line.questFile());
    const bool force = line.isSet(kForce);
    const QFileInfo target(output);
    if (!force && (target.exists() || target.isSymLink())) {
        printError(QStringLiteral("virnquest publish: файл «%1» уже есть; чтобы заменить его, "
                                  "укажите --force")
                       .arg(output));
        return kExitUsage;
    }
    const Published published = publish(line);
    if (published.status)
        return *published.status;
    if (const int error = writeBeside(output, published.page, force)) {
        printError(QStringLiteral("virnquest publish: не удается записать «%1»: %2")
                       .arg(output, newname::ioReason(error)));
        return kExitUsage;
    }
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
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("virnquest-XXXXXX.html")));
    file.setAutoRemove(false);
    if (!file.open() || file.write(published.page) != published.page.size() || !file.flush()) {
        printError(QStringLiteral("virnquest preview: не удается записать временную страницу: "
                                  "%1")
                       .arg(newname::ioReason(errno)));
        if (!file.fileName().isEmpty())
            file.remove();
        return kExitUsage;
    }
    file.close();
    const QString path = file.fileName();
    printOut(path);
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path})) {
        printError(QStringLiteral("virnquest preview: не удается открыть страницу: нет "
                                  "программы xdg-open"));
        return kExitUsage;
    }
    return kExitOk;
}

} // namespace virn::authoring
