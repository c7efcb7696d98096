/*
 * Runs the map command: it reads the format and output options, refuses an output path that names
 * the quest file, opens the quest, builds its room graph and draws it as DOT or SVG along with the
 * graph's findings. The bytes go to standard output, or with -o to a file that is always replaced.
 * A std::runtime_error while drawing, which this command takes as a Graphviz failure, ends with
 * the usage status.
 */
#include "commandline.h"
#include "commandoutput.h"
#include "commands.h"
#include "map.h"
#include "roomgraph.h"

#include <cstdio>
#include <stdexcept>

namespace virn::authoring {

int runMap(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("map"), QStringLiteral("[--format=svg|dot] [-o ФАЙЛ] [ФАЙЛ]"),
                     QStringLiteral("Рисует карту квеста: комнаты и переходы между ними.\n%1")
                         .arg(kQuestFileHelp));
    line.addFormatOption(QStringLiteral("вид: svg (по умолчанию) или dot"),
                         {QStringLiteral("svg"), QStringLiteral("dot")},
                         QStringLiteral("вид карты"));
    line.addOutputOption(QStringLiteral("записать карту в ФАЙЛ, а не в стандартный вывод"),
                         QStringLiteral("ФАЙЛ"));
    if (const auto status = line.parse(arguments))
        return *status;
    const auto kind = line.format();
    if (!kind)
        return kExitUsage;
    const QString path = line.questFile();
    const QString target = line.output();
    // Checked before the quest is opened, so that a map can never be written over the quest it was
    // drawn from; without -o there is nothing to check.
    if (!target.isEmpty() && namesQuestFile(target, path))
        return usageError(line.command(), QStringLiteral("карта не может заменить файл квеста"));
    const auto quest = openQuest(path);
    if (!quest)
        return kExitUsage;

    const RoomGraph graph = buildGraph(*quest);
    QByteArray data;
    try {
        data = *kind == u"dot" ? mapDot(*quest, graph, graph.findings)
                               : mapSvg(*quest, graph, graph.findings);
    } catch (const std::runtime_error&) {
        printError(QStringLiteral("virnquest map: Graphviz не смог нарисовать карту"));
        return kExitUsage;
    }
    if (target.isEmpty()) {
        // The drawing is raw bytes, written as they are rather than through a text stream, so an
        // SVG or DOT text reaches the pipe unchanged.
        std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), stdout);
        return kExitOk;
    }
    return writeOutputFile(line.command(), target, data, Overwrite::Always) ? kExitOk : kExitUsage;
}

} // namespace virn::authoring
