#pragma once

#include "questreader.h"
#include "runtimeerror.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace virn::authoring {

/// Exit statuses of the program.
constexpr int kExitOk = 0;
constexpr int kExitFindings = 1;
constexpr int kExitUsage = 2;

/// The help's line on the FILE argument of the commands that read a quest.
inline const QString kQuestFileHelp =
    QStringLiteral("ФАЙЛ — квест в формате SQLite или Access (Jet 3, Jet 4); по умолчанию "
                   "data.mdb в рабочей папке.");

/// Prints a line to the standard output or error.
void printOut(const QString& text);
void printError(const QString& text);
/// Writes text as it is, without adding a line break, and flushes it.
void writeOut(const QString& text);
void writeError(const QString& text);

/// A usage error told in Russian, with the hint to --help; returns 2.
int usageError(const QString& command, const QString& text);
/// Reports a run-time error met on the file `path` as the player does, with its number and
/// description; returns 2, the status of a file that cannot be read.
int reportError(const QString& path, const RuntimeError& error);

/// Why a new file at `path` cannot be written, found out from the file system after the write
/// failed: no such folder, a file where the folder should be, no right to write the folder, a
/// read-only disk; ends with a full stop.
QString writeFailureReason(const QString& path);

/// The command line of one command: its options, a help option, and at most `maxFiles`
/// positional file names.
class CommandLine
{
public:
    /// `synopsis` follows "virnquest <command>" in the help; `description` is its text.
    CommandLine(QString command, QString synopsis, QString description, int maxFiles = 1);

    void addOption(const QCommandLineOption& option);
    /// Adds "-o, --output=<valueName>", the file the command writes.
    void addOutputOption(const QString& help, const QString& valueName);
    /// Adds "--force".
    void addForceOption(const QString& help);
    /// Adds "--format=ВИД", one of `allowed`, the first by default; `what` names it in the
    /// usage error of any other (see choice).
    void addFormatOption(const QString& help, const QStringList& allowed, const QString& what);
    /// Parses `arguments` (the program's name first). Returns nothing when the command goes on,
    /// otherwise its exit status: 0 after the help was shown, 2 after a usage error.
    std::optional<int> parse(const QStringList& arguments);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList files() const { return m_parser.positionalArguments(); }
    /// The first file named, or data.mdb in the working directory.
    QString questFile() const;
    /// A whole number above zero given as option `name`, or `fallback` when it is not given;
    /// nothing after a bad value, which it reports as a usage error (the command exits with 2).
    std::optional<qint64> positiveNumber(const QString& name, qint64 fallback) const;
    /// The value of option `name` when it is one of `allowed`; nothing after any other, which
    /// it reports as the usage error "<what> «value» неизвестен" (the command exits with 2).
    std::optional<QString> choice(const QString& name, const QStringList& allowed,
                                  const QString& what) const;

    /// Whether -o was given; the file it names, or `fallback` without it.
    bool hasOutput() const { return m_parser.isSet(kOutputOption); }
    QString output(const QString& fallback = {}) const
    {
        return hasOutput() ? m_parser.value(kOutputOption) : fallback;
    }
    /// Whether --force was given.
    bool force() const { return m_parser.isSet(kForceOption); }
    /// The value of --format when it is one of those allowed; nothing after any other, which it
    /// reports as a usage error (the command exits with 2).
    std::optional<QString> format() const;

    const QString& command() const { return m_command; }
    QString helpText() const;

private:
    static inline const QString kOutputOption = QStringLiteral("output");
    static inline const QString kForceOption = QStringLiteral("force");
    static inline const QString kFormatOption = QStringLiteral("format");

    QString m_command;
    QString m_synopsis;
    QString m_description;
    int m_maxFiles;
    QList<QCommandLineOption> m_options;
    QCommandLineParser m_parser;
    QStringList m_formats; ///< those --format allows
    QString m_formatName;  ///< what --format chooses, for its usage error
};

/// Whether the file `path` may be handed to the quest reader: not a pipe or a device (which
/// would hold the reader). Reports what is wrong, and the command exits with status 2.
bool mayReadQuest(const QString& path);

/// Reads the quest; on failure reports the run-time error as the player would and gives
/// nothing, and the command exits with status 2.
/// With `sink`, tells it of the rooms as they are read (readQuest).
std::optional<Quest> openQuest(const QString& path, const RoomSink& sink = RoomSink());

} // namespace virn::authoring
