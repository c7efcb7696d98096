#include "check.h"
#include "commandline.h"
#include "commands.h"
#include "roomgraph.h"

#include <optional>

namespace virn::authoring {

int runCheck(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("check"), QStringLiteral("[--format=text|json] [ФАЙЛ]"),
                     QStringLiteral("Проверяет квест так, как его выполнит игрок: сценарии, поля, "
                                    "связи комнат.\n%1\nСтатус 0 — ошибок нет, 1 — найдены "
                                    "ошибки.")
                         .arg(kQuestFileHelp));
    line.addOption(QCommandLineOption(QStringLiteral("format"),
                                      QStringLiteral("вид вывода: text (по умолчанию) или json"),
                                      QStringLiteral("ВИД"), QStringLiteral("text")));
    if (const auto status = line.parse(arguments))
        return *status;
    const auto kind =
        line.choice(QStringLiteral("format"), {QStringLiteral("text"), QStringLiteral("json")},
                    QStringLiteral("вид вывода"));
    if (!kind)
        return kExitUsage;
    // The rooms are checked as they are read.
    std::optional<GraphBuilder> builder;
    const auto quest =
        openQuest(line.questFile(), {[&](int roomCount) { builder.emplace(roomCount); },
                                     [&](const Room& room) { builder->add(room); }});
    if (!quest)
        return kExitUsage;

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
    return countOf(findings, Severity::Error) > 0 ? kExitFindings : kExitOk;
}

} // namespace virn::authoring
