// The examples of the tutorial and of the format's manual page, followed as written: their
// commands run one after another in one shell in a fresh home folder, and what a document shows
// under a command is what the command prints.
//
// The Markdown tutorial: a ```sh block runs; a plain ``` block right after it is its output.
// "<!-- проверка: COMMANDS -->" runs what the text asks the reader to do by hand (an edit);
// "<!-- проверка: пропустить ... -->" leaves the next block out (the game needs a display).
// The manual page: ".\" проверка: файл NAME" writes the next .nf block to the file NAME;
// ".\" проверка: команды" runs the next .nf block, whose lines after "$ " are commands and
// whose other lines are their output.
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <vector>

using virn::testing::TempQuestDir;

namespace {

struct Step
{
    enum Kind
    {
        Run,    ///< commands whose output and status are checked
        Hidden, ///< commands whose output is not shown
        File,   ///< a file the reader saves
    };
    Kind kind = Run;
    QString text;
    bool showsOutput = false;
    QString output; ///< what the document shows, when showsOutput
    QString fileName;
    int line = 0; ///< in the document
};

QStringList documentLines(const char* relative)
{
    const QString text = QString::fromUtf8(
        virn::testing::fileBytes(QStringLiteral(VIRN_SOURCE_DIR "/") + QLatin1String(relative)));
    return text.split(QLatin1Char('\n'));
}

const QString kMark = QStringLiteral("проверка:");

std::vector<Step> markdownSteps(const QStringList& lines)
{
    std::vector<Step> steps;
    bool skipNext = false;
    bool afterRun = false; // the block before was one that runs
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        static const QRegularExpression comment(QStringLiteral(R"(^<!-- проверка: (.*) -->$)"));
        if (const auto match = comment.match(line); match.hasMatch()) {
            if (match.captured(1).startsWith(QStringLiteral("пропустить")))
                skipNext = true;
            else
                steps.push_back({Step::Hidden, match.captured(1), false, {}, {}, int(i + 1)});
            afterRun = false;
            continue;
        }
        if (!line.startsWith(QStringLiteral("```")))
            continue;
        const QString language = line.mid(3).trimmed();
        const int start = int(i + 1);
        QStringList body;
        for (++i; i < lines.size() && lines[i] != QStringLiteral("```"); ++i)
            body << lines[i];
        const QString text = body.join(QLatin1Char('\n')) + QLatin1Char('\n');
        if (language == QStringLiteral("sh") && !skipNext) {
            steps.push_back({Step::Run, text, false, {}, {}, start});
            afterRun = true;
            continue;
        }
        if (language.isEmpty() && afterRun) {
            steps.back().showsOutput = true;
            steps.back().output = text;
        }
        skipNext = false;
        afterRun = false;
    }
    return steps;
}

// The text of a line of a roff .nf block as the reader sees it.
QString roffText(QString line)
{
    static const std::pair<const char*, const char*> escapes[] = {
        {"\\-", "-"},   {"\\(dq", "\""}, {"\\(aq", "'"}, {"\\(em", "—"}, {"\\(en", "–"},
        {"\\fB", ""},   {"\\fI", ""},    {"\\fR", ""},   {"\\fP", ""},   {"\\&", ""},
        {"\\(Fo", "«"}, {"\\(Fc", "»"},  {"\\e", "\\"},
    };
    for (const auto& [from, to] : escapes)
        line.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return line;
}

std::vector<Step> roffSteps(const QStringList& lines)
{
    std::vector<Step> steps;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        static const QRegularExpression mark(QStringLiteral(R"(^\.\\" проверка: (.*)$)"));
        const auto match = mark.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const QString what = match.captured(1);
        while (i < lines.size() && lines[i] != QStringLiteral(".nf"))
            ++i;
        QStringList body;
        const int start = int(i + 1);
        for (++i; i < lines.size() && lines[i] != QStringLiteral(".fi"); ++i) {
            if (!lines[i].startsWith(QLatin1Char('.')))
                body << roffText(lines[i]);
        }
        if (what.startsWith(QStringLiteral("файл "))) {
            steps.push_back({Step::File,
                             body.join(QLatin1Char('\n')) + QLatin1Char('\n'),
                             false,
                             {},
                             what.mid(5).trimmed(),
                             start});
            continue;
        }
        // "$ command" lines, each followed by its output.
        for (const QString& line : body) {
            if (line.startsWith(QStringLiteral("$ "))) {
                steps.push_back({Step::Run, line.mid(2) + QLatin1Char('\n'), true, {}, {}, start});
            } else if (!steps.empty() && steps.back().kind == Step::Run) {
                steps.back().output += line + QLatin1Char('\n');
            }
        }
    }
    return steps;
}

// Single quotes for the shell around any text.
QString shellQuoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

struct Document
{
    const char* name;
    const char* path;
    std::vector<Step> (*steps)(const QStringList& lines);
};

class DocumentExamples : public ::testing::TestWithParam<Document>
{
};

TEST_P(DocumentExamples, RunAsWrittenAndPrintWhatTheyShow)
{
    const std::vector<Step> steps = GetParam().steps(documentLines(GetParam().path));
    ASSERT_FALSE(steps.empty()) << "no marked example in " << GetParam().path;
    TempQuestDir home;
    const QString outputs = home.filePath(QStringLiteral(".outputs"));
    ASSERT_TRUE(QDir().mkpath(outputs));

    // One shell for all, so that a "cd" of one block holds for the next.
    QString script = QStringLiteral("cd \"$HOME\"\n");
    for (size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        const QString out = QStringLiteral("%1/%2").arg(outputs).arg(n);
        switch (step.kind) {
        case Step::File:
            script += QStringLiteral("printf '%s' %1 > %2\n")
                          .arg(shellQuoted(step.text), shellQuoted(step.fileName));
            break;
        case Step::Hidden:
            script += QStringLiteral("{\n%1\n} > %2 2>&1\n").arg(step.text, shellQuoted(out));
            break;
        case Step::Run:
            script += QStringLiteral("{\n%1} > %2 2>&1\necho $? > %2.status\n")
                          .arg(step.text, shellQuoted(out));
            break;
        }
    }
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(
        QStringLiteral("PATH"),
        QFileInfo(QStringLiteral(VIRN_QUEST_PROGRAM)).absolutePath() + QStringLiteral(":") +
            environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(home.path());
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(shell.waitForFinished(300000));

    for (size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        const QString out = QStringLiteral("%1/%2").arg(outputs).arg(n);
        const QString printed = QString::fromUtf8(virn::testing::fileBytes(out));
        if (step.kind == Step::Hidden) {
            EXPECT_FALSE(printed.contains(QStringLiteral("command not found")))
                << GetParam().path << ":" << step.line << ": " << printed.toStdString();
            continue;
        }
        if (step.kind != Step::Run)
            continue;
        if (step.showsOutput) {
            EXPECT_EQ(printed.toStdString(), step.output.toStdString())
                << GetParam().path << ":" << step.line << ": " << step.text.toStdString();
        } else {
            const QString status =
                QString::fromUtf8(virn::testing::fileBytes(out + QStringLiteral(".status")));
            EXPECT_EQ(status.trimmed().toStdString(), "0")
                << GetParam().path << ":" << step.line << ": " << step.text.toStdString()
                << printed.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentExamples,
                         ::testing::Values(Document{"Tutorial", "docs/first-quest.md",
                                                    markdownSteps},
                                           Document{"FormatManual", "man/virn.5", roffSteps}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
