/*
 * Shared plumbing for the commands: UTF-8 output to stdout and stderr, a formatted report of a
 * run-time error, a per-command parser over QCommandLineParser and a rename that can refuse to
 * overwrite. A CommandLine is built, options are added, then parse decides whether the command
 * stops (help, usage error) or goes on. After parse, files, questFile and positiveNumber read the
 * parsed values. renameInto is independent and reports errno values.
 */
#include "commandsupport.h"

#include "questtable.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace virn::authoring {

// The text is encoded as UTF-8 and written byte for byte, with no line break added. The flush
// makes it appear at once even when stderr output is mixed in.
void writeOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Like writeOut but to stderr; callers add their own line break, as reportError does.
void printErr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The error number and description go into one line on stderr, and the caller receives kExitUsage
// as its exit status.
int reportError(const RuntimeError& error)
{
    printErr(QStringLiteral("virnquest: Ошибка выполнения '%1': %2\n")
                 .arg(error.number())
                 .arg(error.description()));
    return kExitUsage;
}

// ParseAsLongOptions makes a single dash followed by a word, such as -help, the same as --help.
// The help option is added first, so it heads the option list in the help text.
CommandLine::CommandLine(QString command, QString synopsis, QString description, int maxFiles)
    : m_command(std::move(command)), m_synopsis(std::move(synopsis)),
      m_description(std::move(description)), m_maxFiles(maxFiles)
{
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                 QStringLiteral("показать эту справку")));
}

// Options are kept in m_options as well as in the parser, because helpText lists them in the order
// they were added.
void CommandLine::addOption(const QCommandLineOption& option)
{
    m_options.append(option);
    m_parser.addOption(option);
}

// One-letter names take a single dash and longer ones a double dash. The names column is padded to
// 22 characters, for example "  -h, --help              показать эту справку".
QString CommandLine::helpText() const
{
    QString text = QStringLiteral("Использование: virnquest %1 %2\n\n%3\n\nПараметры:\n")
                       .arg(m_command, m_synopsis, m_description);
    for (const QCommandLineOption& option : m_options) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QLatin1Char(' ') + option.valueName();
        text += QStringLiteral("  %1  %2\n").arg(left.leftJustified(22), option.description());
    }
    return text;
}

// A failed parse is reported as the first unknown option if there is one; any other failure is
// reported as an option without its value.
int CommandLine::parse(const QStringList& arguments)
{
    if (!m_parser.parse(arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(m_command,
                              QStringLiteral("неизвестный параметр «%1».").arg(unknown.first()));
        return usageError(m_command, QStringLiteral("у параметра не указано значение."));
    }
    // Help is checked only after a successful parse, and it wins over a count of positional
    // arguments that is too high.
    if (m_parser.isSet(QStringLiteral("help"))) {
        writeOut(helpText());
        return kExitOk;
    }
    // The first surplus argument is the one at index m_maxFiles. With maxFiles 1 and arguments "a
    // b", the report names «b».
    if (m_parser.positionalArguments().size() > m_maxFiles)
        return usageError(m_command, QStringLiteral("лишний аргумент «%1».")
                                         .arg(m_parser.positionalArguments().at(m_maxFiles)));
    // -1 is the only value that tells the caller to continue; 0 and the usage status both end the
    // command.
    return -1;
}

// Any positional arguments after the first are ignored here.
QString CommandLine::questFile() const
{
    const QStringList names = files();
    return names.isEmpty() ? questtable::kFileName : names.first();
}

// An unset option returns `fallback` unchecked. A set option must parse as a whole number above
// zero, so "0", "-3" and "1.5" fail. `status` is written only on failure.
std::optional<qint64> CommandLine::positiveNumber(const QString& name, qint64 fallback,
                                                  int& status) const
{
    if (!m_parser.isSet(name))
        return fallback;
    bool ok = false;
    const qint64 number = m_parser.value(name).toLongLong(&ok);
    if (ok && number > 0)
        return number;
    status = usageError(m_command, QStringLiteral("значение --%1 должно быть целым числом больше "
                                                  "нуля, а не «%2».")
                                       .arg(name, m_parser.value(name)));
    return std::nullopt;
}

// Renames `from` to `to`; without `overwrite` it fails when `to` exists, even when another
// program makes it in the meantime.
int renameInto(const QByteArray& from, const QByteArray& to, bool overwrite)
{
    // With overwrite, plain rename replaces any existing `to`.
    if (overwrite)
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    // RENAME_NOREPLACE makes the check that `to` does not exist and the rename one step, so a file
    // created in between still makes the rename fail.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the kernel or file system lacks renameat2; every other errno is a
    // real failure and is returned.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the atomic form: a hard link fails as well when `to` exists.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    // At this point the link gave `to` its name; the old name is removed and its result is not
    // checked.
    return 0;
}

} // namespace virn::authoring
