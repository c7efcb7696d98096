#pragma once

#include "commandline.h"
#include "runtimeerror.h"

#include <QCommandLineParser>
#include <QString>

#include <optional>

namespace virn::authoring {

/// Writes text as it is, without adding a line break, and flushes it.
void writeOut(const QString& text);
void printErr(const QString& text);

/// Reports a run-time error as the player does, with its number and description, and gives
/// the exit status of a file that cannot be read.
int reportError(const RuntimeError& error);

/// Renames `from` to `to` and returns 0, or the errno of the failure. Without `overwrite` it
/// fails when `to` exists, even when another program makes it in the meantime.
int renameInto(const QByteArray& from, const QByteArray& to, bool overwrite);

/// The command line of one command: its options, a help option, and at most `maxFiles`
/// positional file names.
class CommandLine
{
public:
    CommandLine(QString command, QString synopsis, QString description, int maxFiles);

    void addOption(const QCommandLineOption& option);
    /// Parses `arguments` (the program's name first). Returns -1 when the command goes on,
    /// otherwise its exit status: 0 after the help was shown, 2 after a usage error.
    int parse(const QStringList& arguments);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList files() const { return m_parser.positionalArguments(); }
    /// The first file named, or data.mdb in the working directory.
    QString questFile() const;
    /// Reads a whole positive number option; on a bad value returns nothing and reports it.
    std::optional<qint64> positiveNumber(const QString& name, qint64 fallback, int& status) const;

    const QString& command() const { return m_command; }
    QString helpText() const;

private:
    QString m_command;
    QString m_synopsis;
    QString m_description;
    int m_maxFiles;
    QList<QCommandLineOption> m_options;
    QCommandLineParser m_parser;
};

} // namespace virn::authoring
