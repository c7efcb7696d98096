/*
 * Provides the shared plumbing of the commands. The output helpers write UTF-8 to the standard
 * output or error. The error reporters all return exit status 2, and writeFailureReason works out
 * why a write failed. CommandLine wraps QCommandLineParser: a command builds one, adds its
 * options, calls parse, and reads files, values, positiveNumber, choice or format only after parse
 * gave nothing back. Quests are opened through openQuest, which first turns away pipes and devices
 * with mayReadQuest and then turns a RuntimeError from the reader into a printed message.
 */
#include "commandline.h"

#include "questreading.h"
#include "questtable.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace virn::authoring {

namespace {

// Flushing after every write keeps text sent to stdout and stderr in the order of the calls, even
// when both go to one terminal.
void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString optionName(const QString& name)
{
    // One letter gets one dash and a longer name two: "h" gives "-h", "help" gives "--help"; used
    // both in the help and when naming an unknown option.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

void printOut(const QString& text)
{
    write(stdout, text + QLatin1Char('\n'));
}

void printError(const QString& text)
{
    write(stderr, text + QLatin1Char('\n'));
}

void writeOut(const QString& text)
{
    write(stdout, text);
}

void writeError(const QString& text)
{
    write(stderr, text);
}

// Prints the message prefixed by "virnquest <command>:" and then the pointer to that command's
// --help; returning kExitUsage lets callers write "return usageError(...)".
int usageError(const QString& command, const QString& text)
{
    printError(QStringLiteral("virnquest %1: %2").arg(command, text));
    printError(QStringLiteral("Справка: virnquest %1 --help").arg(command));
    return kExitUsage;
}

// Shares status 2 with usageError, so a file that cannot be read and a misused option end the same
// way.
int reportError(const QString& path, const RuntimeError& error)
{
    printError(QStringLiteral("virnquest: %1: Ошибка выполнения '%2': %3")
                   .arg(path)
                   .arg(error.number())
                   .arg(error.description()));
    return kExitUsage;
}

// Checks go from the path outward: a folder at the path itself, then a missing folder, a file
// standing where the folder should be, an unwritable folder, and an existing file without write
// permission; when none holds, the generic "ошибка записи." is returned, and writeOutputFile
// recognises that exact text.
QString writeFailureReason(const QString& path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("это папка.");
    // For a bare name such as "out.txt" QFileInfo::path() gives ".", so the working directory is
    // the folder examined.
    const QString folder = file.path();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return QStringLiteral("папки «%1» нет.").arg(folder);
    if (!folderInfo.isDir())
        return QStringLiteral("«%1» — не папка, а файл.").arg(folder);
    // errno is read right after access fails, before any other call can change it; EROFS singles
    // out a read-only disk from a plain lack of rights.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        if (errno == EROFS)
            return QStringLiteral("папка «%1» на диске, доступном только для чтения.").arg(folder);
        return QStringLiteral("нет прав на запись в папку «%1».").arg(folder);
    }
    if (file.exists() && !file.isWritable())
        return QStringLiteral("нет прав на запись в файл.");
    return QStringLiteral("ошибка записи.");
}

CommandLine::CommandLine(QString command, QString synopsis, QString description, int maxFiles)
    : m_command(std::move(command)), m_synopsis(std::move(synopsis)),
      m_description(std::move(description)), m_maxFiles(maxFiles)
{
    // ParseAsLongOptions reads "-help" as --help rather than as the letters -h -e -l -p.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Adding help here puts it first in every command's option list in helpText.
    addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                 QStringLiteral("показать эту справку")));
}

void CommandLine::addOption(const QCommandLineOption& option)
{
    // Each option is kept in m_options as well, because helpText builds its list from there, in
    // the order the options were added.
    m_options.append(option);
    m_parser.addOption(option);
}

void CommandLine::addOutputOption(const QString& help, const QString& valueName)
{
    addOption(QCommandLineOption({QStringLiteral("o"), kOutputOption}, help, valueName));
}

void CommandLine::addForceOption(const QString& help)
{
    addOption(QCommandLineOption(kForceOption, help));
}

void CommandLine::addFormatOption(const QString& help, const QStringList& allowed,
                                  const QString& what)
{
    // A later call replaces the allowed values and their name; `allowed` must hold at least one
    // value, as its first becomes the default.
    m_formats = allowed;
    m_formatName = what;
    addOption(QCommandLineOption(kFormatOption, help, QStringLiteral("ВИД"), allowed.first()));
}

QString CommandLine::helpText() const
{
    QString text = QStringLiteral("Использование: virnquest %1 %2\n\n%3\n\nПараметры:\n")
                       .arg(m_command, m_synopsis, m_description);
    for (const QCommandLineOption& option : m_options) {
        QStringList names;
        for (const QString& name : option.names())
            names << optionName(name);
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QLatin1Char('=') + option.valueName();
        // leftJustified pads the names to 22 characters but never cuts them, so a longer "-o,
        // --output=ФАЙЛ" part pushes its description to the right.
        text += QStringLiteral("  %1  %2\n").arg(left.leftJustified(22), option.description());
    }
    return text;
}

std::optional<int> CommandLine::parse(const QStringList& arguments)
{
    // Any failure that is not an unknown option is reported as an option missing its value.
    if (!m_parser.parse(arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(
                m_command,
                QStringLiteral("неизвестный параметр «%1»").arg(optionName(unknown.first())));
        return usageError(m_command, QStringLiteral("у параметра не указано значение"));
    }
    // Help is checked before the file count, so "--help a b" still shows the help with status 0.
    if (m_parser.isSet(QStringLiteral("help"))) {
        writeOut(helpText());
        return kExitOk;
    }
    const QStringList names = files();
    // With m_maxFiles 1 and files "a b" the first extra, names.at(1) = "b", is named; with
    // m_maxFiles 0 any file is reported as an extra argument.
    if (names.size() > m_maxFiles)
        return usageError(m_command,
                          (m_maxFiles == 1 ? QStringLiteral("указано больше одного файла: «%1»")
                                           : QStringLiteral("лишний аргумент «%1»"))
                              .arg(names.at(m_maxFiles)));
    return std::nullopt;
}

QString CommandLine::questFile() const
{
    const QStringList names = files();
    return names.isEmpty() ? questtable::kFileName : names.first();
}

std::optional<qint64> CommandLine::positiveNumber(const QString& name, qint64 fallback) const
{
    // The fallback is returned unchecked, so it need not be above zero.
    if (!m_parser.isSet(name))
        return fallback;
    bool ok = false;
    // toLongLong fails on text such as "3x" or "" and on numbers beyond qint64; "0" and "-5"
    // convert but fail the test against zero.
    const qint64 number = m_parser.value(name).toLongLong(&ok);
    if (ok && number > 0)
        return number;
    // The status usageError returns is dropped; the empty result tells the caller to exit with 2.
    usageError(m_command, QStringLiteral("значение --%1 должно быть целым числом больше "
                                         "нуля, а не «%2»")
                              .arg(name, m_parser.value(name)));
    return std::nullopt;
}

std::optional<QString> CommandLine::choice(const QString& name, const QStringList& allowed,
                                           const QString& what) const
{
    // When the option was not given, value gives its default, which for --format is the first
    // allowed value.
    const QString value = m_parser.value(name);
    if (allowed.contains(value))
        return value;
    usageError(m_command, QStringLiteral("%1 «%2» неизвестен: нужен %3")
                              .arg(what, value, allowed.join(QStringLiteral(" или "))));
    return std::nullopt;
}

std::optional<QString> CommandLine::format() const
{
    return choice(kFormatOption, m_formats, m_formatName);
}

bool mayReadQuest(const QString& path)
{
    // A pipe or a device would hold the reader until something writes to it.
    const QFileInfo info(path);
    // A path that does not exist, and a folder, both pass here and are left to the reader to
    // report.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        printError(
            QStringLiteral("virnquest: %1: это не файл квеста, а канал или устройство").arg(path));
        return false;
    }
    return true;
}

std::optional<Quest> openQuest(const QString& path, const RoomSink& sink)
{
    if (!mayReadQuest(path))
        return std::nullopt;
    // Only RuntimeError is turned into a message; any other exception from readQuest reaches the
    // caller.
    try {
        return readQuest(path, sink);
    } catch (const RuntimeError& error) {
        reportError(path, error);
        return std::nullopt;
    }
}

} // namespace virn::authoring
