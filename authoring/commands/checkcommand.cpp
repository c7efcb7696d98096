/*
 * Runs the check command: parses its options, then checks either a quest's text form or a quest
 * file, printing the findings as lines or as JSON, and returns status 1 when any error is found.
 * For a text form, checkText reads the file, checks the quest it holds and places each finding at
 * a span of the text, counting the text's own read errors as errors too. For any other file the
 * rooms are fed to a GraphBuilder while the quest is read, and finish gives the findings once
 * reading ends.
 */
#include "check.h"
#include "commandline.h"
#include "commands.h"
#include "placedfinding.h"
#include "roomgraph.h"
#include "textfile.h"
#include "textformreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace virn::authoring {

namespace {

// "FILE:LINE:COLUMN: ", the compilers' way of naming a place.
QString placeText(const QString& file, const document::LineColumn& at)
{
    return QStringLiteral("%1:%2:%3: ").arg(file).arg(at.line).arg(at.column);
}

void insertSpan(QJsonObject& item, const document::LineIndex& lines, const textform::TextSpan& span)
{
    // Both ends of the span are converted through the same line index, so that the JSON holds the
    // start and end as line and column rather than as offsets.
    const document::LineColumn begin = lines.at(span.begin);
    const document::LineColumn end = lines.at(span.end);
    item.insert(QStringLiteral("startLine"), begin.line);
    item.insert(QStringLiteral("startColumn"), begin.column);
    item.insert(QStringLiteral("endLine"), end.line);
    item.insert(QStringLiteral("endColumn"), end.column);
}

// check of a quest's text form: the errors of the text, then the findings of the rooms that
// read, each at its place.
int checkText(const QString& path, bool json)
{
    const std::optional<QByteArray> text = readTextFile(QStringLiteral("check"), path);
    if (!text)
        return kExitUsage;
    textform::ReadText read = textform::readText(*text);
    read.quest.fileName = path;
    const std::vector<Finding> findings = checkQuest(read.quest);
    const std::vector<document::PlacedFinding> placed = document::placeFindings(read, findings);
    // Errors are the Error findings plus every read error of the text; warnings and notes never
    // change the status.
    const int errors = countOf(findings, Severity::Error) + static_cast<int>(read.errors.size());
    // The lines that findingLine and findingsJson give are cut by this prefix's length, and the
    // place of the finding in the text goes in front instead.
    const QString prefix = path + QStringLiteral(": ");
    const document::LineIndex lines(*text);
    if (json) {
        // The JSON from findingsJson is parsed back and its findings edited in place. Item i is
        // paired with placed[i], which holds only if placeFindings gives one placed finding per
        // finding, in the same order.
        QJsonObject document = QJsonDocument::fromJson(findingsJson(read.quest, findings)).object();
        QJsonArray list = document.value(QStringLiteral("findings")).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject item = list.at(i).toObject();
            const textform::TextSpan span = placed[static_cast<size_t>(i)].span;
            insertSpan(item, lines, span);
            item.insert(QStringLiteral("line"),
                        placeText(path, lines.at(span.begin)) +
                            item.value(QStringLiteral("line")).toString().mid(prefix.size()));
            list.replace(i, item);
        }
        QJsonArray textErrors;
        // Read errors of the text go in their own textErrors array, each with its message, a line
        // in the same form as the findings and its span.
        for (const textform::TextIssue& issue : read.errors) {
            QJsonObject item{{QStringLiteral("message"), issue.message},
                             {QStringLiteral("line"), placeText(path, lines.at(issue.span.begin)) +
                                                          severityText(Severity::Error) +
                                                          QStringLiteral(": ") + issue.message}};
            insertSpan(item, lines, issue.span);
            textErrors.append(item);
        }
        document.insert(QStringLiteral("findings"), list);
        document.insert(QStringLiteral("textErrors"), textErrors);
        // The errors count written to the JSON includes the read errors of the text.
        document.insert(QStringLiteral("errors"), errors);
        std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        // Read errors come first, then the placed findings, then the summary line with the counts.
        for (const textform::TextIssue& issue : read.errors)
            printOut(placeText(path, lines.at(issue.span.begin)) + severityText(Severity::Error) +
                     QStringLiteral(": ") + issue.message);
        for (const document::PlacedFinding& finding : placed)
            printOut(placeText(path, lines.at(finding.span.begin)) +
                     findingLine(read.quest, finding.finding).mid(prefix.size()));
        printOut(QStringLiteral("%1: комнат: %2, ошибок: %3, предупреждений: %4, замечаний: %5")
                     .arg(path)
                     .arg(read.quest.roomCount())
                     .arg(errors)
                     .arg(countOf(findings, Severity::Warning))
                     .arg(countOf(findings, Severity::Note)));
    }
    return errors > 0 ? kExitFindings : kExitOk;
}

} // namespace

int runCheck(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("check"), QStringLiteral("[--format=text|json] [ФАЙЛ]"),
                     QStringLiteral("Проверяет квест так, как его выполнит игрок: сценарии, поля, "
                                    "связи комнат.\n%1\nФАЙЛ с именем на .yaml или .yml — квест "
                                    "в текстовом виде: каждая находка и ошибка текста\nвыводится "
                                    "с местом «ФАЙЛ:СТРОКА:СТОЛБЕЦ: ».\nСтатус 0 — ошибок нет, "
                                    "1 — найдены ошибки.")
                         .arg(kQuestFileHelp));
    line.addFormatOption(QStringLiteral("вид вывода: text (по умолчанию) или json"),
                         {QStringLiteral("text"), QStringLiteral("json")},
                         QStringLiteral("вид вывода"));
    // A status comes back when the command must stop here, after its help or after a usage error.
    if (const auto status = line.parse(arguments))
        return *status;
    const auto kind = line.format();
    // An unaccepted format value leaves no kind, and the command exits with status 2.
    if (!kind)
        return kExitUsage;
    // A name ending in .yaml or .yml takes the text-form path, as the help text says.
    if (isTextFormName(line.questFile()))
        return checkText(line.questFile(), *kind == u"json");
    // The rooms are checked as they are read.
    std::optional<GraphBuilder> builder;
    // The first callback receives the room count and creates the builder, and the second adds each
    // room in order. After openQuest succeeds, the builder is dereferenced below, which relies on
    // the first callback having run before any room.
    const auto quest =
        openQuest(line.questFile(), {[&](int roomCount) { builder.emplace(roomCount); },
                                     [&](const Room& room) { builder->add(room); }});
    if (!quest)
        return kExitUsage;

    // finish spends the builder; only the findings of the completed graph are used here.
    const std::vector<Finding> findings = builder->finish(*quest).findings;
    if (*kind == u"json") {
        std::fputs(findingsJson(*quest, findings).constData(), stdout);
    } else {
        for (const Finding& finding : findings)
            printOut(findingLine(*quest, finding));
        printOut(QStringLiteral("%1: комнат: %2, ошибок: %3, предупреждений: %4, замечаний: %5")
                     .arg(quest->fileName)
                     .arg(quest->roomCount())
                     .arg(countOf(findings, Severity::Error))
                     .arg(countOf(findings, Severity::Warning))
                     .arg(countOf(findings, Severity::Note)));
    }
    // The status depends only on Error findings: 1 if there is at least one, otherwise 0.
    return countOf(findings, Severity::Error) > 0 ? kExitFindings : kExitOk;
}

} // namespace virn::authoring
