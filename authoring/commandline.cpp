/*
 * Gives the virnquest commands their shared command-line handling: printing lines in the locale's
 * encoding, reporting usage errors with a hint to --help, parsing options with an added help
 * option, choosing the quest file and opening it. A command calls parseCommandLine first and stops
 * with the status it returns, if any. Otherwise questPath gives the file and openQuest reads it;
 * on failure openQuest prints the report to standard error and returns nothing.
 */
#include "commandline.h"

#include "questtable.h"
#include "runtimeerror.h"

#include <QFileInfo>

#include <cstdio>

namespace virn::authoring {

namespace {

void print(std::FILE* stream, const QString& text)
{
    // The text is converted to the locale's encoding and written by its byte count, then one
    // newline is added, so each call prints one line.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

} // namespace

void printOut(const QString& text)
{
    print(stdout, text);
}

void printError(const QString& text)
{
    print(stderr, text);
}

int usageError(const QString& command, const QString& text)
{
    // For the command "check" this prints "virnquest check: " and the text, then "Справка:
    // virnquest check --help", both to standard error.
    printError(QStringLiteral("virnquest %1: %2").arg(command, text));
    printError(QStringLiteral("Справка: virnquest %1 --help").arg(command));
    return kExitUsage;
}

std::optional<int> parseCommandLine(QCommandLineParser& parser, QList<QCommandLineOption> options,
                                    const QStringList& arguments, const QString& command,
                                    const QString& summary)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку."));
    options << help;
    parser.addOptions(options);
    // With this mode "-help" is read as the long option "--help" rather than as the letters h, e,
    // l, p bundled together.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Parsing fails on an unknown option or on an option lacking its value; only the first unknown
    // name is reported, with one dash if it is a single letter and two otherwise.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(command,
                              QStringLiteral("неизвестный параметр «%1%2»")
                                  .arg(unknown.first().size() == 1 ? "-" : "--", unknown.first()));
        return usageError(command, QStringLiteral("у параметра не указано значение"));
    }
    if (parser.isSet(help)) {
        QString text = QStringLiteral("Использование: virnquest %1 [параметры] [ФАЙЛ]\n%2\n\n"
                                      "ФАЙЛ — квест в формате SQLite или Access (Jet 3, Jet 4); "
                                      "по умолчанию data.mdb в рабочей папке.\n\nПараметры:\n")
                           .arg(command, summary);
        for (const QCommandLineOption& option : options) {
            QStringList names;
            for (const QString& name : option.names())
                names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            QString left = names.join(QStringLiteral(", "));
            if (!option.valueName().isEmpty())
                left += QLatin1Char('=') + option.valueName();
            // The negative field width left-aligns the names in 24 columns, padded with spaces on
            // the right; a longer left part is kept whole.
            text += QStringLiteral("  %1  %2\n").arg(left, -24).arg(option.description());
        }
        // The help is written with fputs rather than printOut because the text already ends with
        // its own newline.
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return kExitOk;
    }
    // No positional argument is allowed, and the default file is used then; two or more are a
    // usage error.
    if (parser.positionalArguments().size() > 1)
        return usageError(command, QStringLiteral("указано больше одного файла"));
    return std::nullopt;
}

QString questPath(const QCommandLineParser& parser)
{
    const QStringList files = parser.positionalArguments();
    return files.isEmpty() ? questtable::kFileName : files.first();
}

std::optional<Quest> openQuest(const QString& path)
{
    // The file name goes into a connection text, whose parts a semicolon separates.
    if (path.contains(QLatin1Char(';'))) {
        printError(QStringLiteral("virnquest: %1: имя файла не может содержать «;»").arg(path));
        return std::nullopt;
    }
    // A pipe or a device would hold the reader until something writes to it.
    const QFileInfo info(path);
    // A path that does not exist, or a directory, is passed on to readQuest.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        printError(
            QStringLiteral("virnquest: %1: это не файл квеста, а канал или устройство").arg(path));
        return std::nullopt;
    }
    // Only RuntimeError is caught here; its report gives the path, the error number and the
    // description.
    try {
        return readQuest(path);
    } catch (const RuntimeError& error) {
        printError(QStringLiteral("virnquest: %1: Ошибка выполнения '%2': %3")
                       .arg(path)
                       .arg(error.number())
                       .arg(error.description()));
        return std::nullopt;
    }
}

} // namespace virn::authoring
