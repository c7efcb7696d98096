/*
 * Runs the playtest command: it reads --games, --steps, --seed and --format, hands the options to
 * playtest::play for the quest file and prints the report as text or JSON. While play runs, a
 * progress callback draws a 30-character bar on standard error, but only when standard error is a
 * terminal and only when the whole percentage changes. A RuntimeError from play is reported
 * against the quest file. Otherwise the status is kExitFindings when the report holds any fatal,
 * and kExitOk when it holds none.
 */
#include "commandline.h"
#include "commands.h"
#include "playtest.h"
#include "runtimeerror.h"

#include <unistd.h>

namespace virn::authoring {

int runPlaytest(const QStringList& arguments)
{
    CommandLine line(
        QStringLiteral("playtest"),
        QStringLiteral("[--games N] [--steps N] [--seed S] [--format=text|json] [ФАЙЛ]"),
        QStringLiteral("Играет квест через настоящий движок: в каждой игре выбирает "
                       "варианты наугад, иногда вводит\nсекретное действие комнаты, и "
                       "сообщает концовки, непосещённые комнаты, сообщения\nоб ошибках "
                       "и каждый путь к аварийному завершению программы. Код выхода 1,\n"
                       "если какая-то игра завершила бы программу."),
        1);
    line.addOption(QCommandLineOption(QStringLiteral("games"),
                                      QStringLiteral("сколько игр сыграть (1000)"),
                                      QStringLiteral("N")));
    line.addOption(QCommandLineOption(QStringLiteral("steps"),
                                      QStringLiteral("предел ходов в одной игре (500)"),
                                      QStringLiteral("N")));
    line.addOption(QCommandLineOption(QStringLiteral("seed"),
                                      QStringLiteral("зерно случайных выборов (1)"),
                                      QStringLiteral("S")));
    line.addFormatOption(QStringLiteral("вид отчёта: text или json"),
                         {QStringLiteral("text"), QStringLiteral("json")},
                         QStringLiteral("вид отчёта"));
    if (const auto status = line.parse(arguments))
        return *status;
    playtest::Options options;
    // The default handed in is the value already in Options, so a missing option keeps that
    // default. A value that positiveNumber refuses ends the command.
    const auto games = line.positiveNumber(QStringLiteral("games"), options.games);
    if (!games)
        return kExitUsage;
    const auto steps = line.positiveNumber(QStringLiteral("steps"), options.steps);
    if (!steps)
        return kExitUsage;
    options.games = *games;
    options.steps = *steps;
    if (line.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // The seed is only overwritten when --seed is given. Zero is accepted, and text that is
        // not an unsigned number sets ok to false and ends the command.
        options.seed = line.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            return usageError(line.command(),
                              QStringLiteral("зерно должно быть целым числом от 0, а "
                                             "не «%1»")
                                  .arg(line.value(QStringLiteral("seed"))));
    }
    const auto format = line.format();
    if (!format)
        return kExitUsage;

    // Without a terminal, the callback returns at once, so redirected output gets no carriage
    // returns.
    const bool bar = ::isatty(STDERR_FILENO) == 1;
    qint64 shown = -1;
    const auto progress = [&](qint64 done) {
        // options.games was checked to be positive, so the division cannot be by zero. Integer
        // arithmetic: 37 of 1000 games gives 3, and the bar is redrawn only when that number
        // moves.
        const qint64 percent = done * 100 / options.games;
        if (!bar || percent == shown)
            return;
        shown = percent;
        const int width = 30;
        // Scales the percentage to the 30 cells. For example, 50% fills 15 cells with "#" and
        // leaves 15 dots, and 3% fills 0 cells.
        const auto filled = static_cast<int>(percent * width / 100);
        writeError(
            QStringLiteral("\r[%1%2] %3% (%4 из %5)")
                .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
                .arg(percent)
                .arg(done)
                .arg(options.games));
    };
    playtest::Report report;
    try {
        report = playtest::play(line.questFile(), options, progress);
    } catch (const RuntimeError& e) {
        // Moves past the bar's line so that the error message starts on a line of its own.
        if (bar)
            writeError(QStringLiteral("\n"));
        return reportError(line.questFile(), e);
    }
    // shown stays at -1 until a bar has been drawn. Spaces and a second carriage return wipe the
    // bar, so the report starts at column zero of an empty line.
    if (bar && shown >= 0)
        writeError(QStringLiteral("\r%1\r").arg(QString(60, QLatin1Char(' '))));
    writeOut(*format == QLatin1String("json") ? QString::fromUtf8(playtest::formatJson(report))
                                              : playtest::formatText(report));
    return report.fatals.empty() ? kExitOk : kExitFindings;
}

} // namespace virn::authoring
