// virnquest export: a quest file to its text form.
#include "commandline.h"
#include "commandoutput.h"
#include "commands.h"
#include "textform.h"
#include "textformwriter.h"

#include <cstdio>

namespace virn::authoring {

int runExport(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("export"), QStringLiteral("[-o ТЕКСТ] [--force] [ФАЙЛ]"),
                     QStringLiteral("Записывает квест ФАЙЛ (наш формат или Access) в текстовом "
                                    "виде YAML: комнаты по порядку номеров,\nкаждое поле на своей "
                                    "строке. Без -o текст выводится на стандартный вывод; "
                                    "существующий\nфайл заменяется только с --force (его "
                                    "комментарии не сохранятся)."),
                     1);
    line.addOutputOption(QStringLiteral("записать текст в этот файл"), QStringLiteral("ТЕКСТ"));
    line.addForceOption(QStringLiteral("заменить файл -o, если он уже есть"));
    if (const auto status = line.parse(arguments))
        return *status;
    const QString output = line.output();
    // "-o -" also means the standard output, the same as no -o.
    const bool toFile = !output.isEmpty() && output != QLatin1String("-");
    // With no file argument the quest is the default file, so "-o" naming that default is refused
    // as well.
    if (toFile && namesQuestFile(output, line.questFile()))
        return usageError(line.command(), QStringLiteral("текст не может заменить файл квеста"));
    const Overwrite overwrite = overwriteOf(line);
    // Both output checks come before the quest is read, so a bad -o fails without reading
    // anything.
    if (toFile && !mayWriteOutput(line.command(), output, overwrite))
        return kExitUsage;

    QByteArray text;
    try {
        // The whole text is built in memory first, so a read or conversion error leaves no partial
        // output.
        text = textform::toText(textform::readQuestFile(line.questFile()));
    } catch (const RuntimeError& e) {
        return reportError(line.questFile(), e);
    } catch (const textform::TextError& e) {
        printError(QStringLiteral("virnquest export: %1").arg(e.message()));
        return kExitUsage;
    }
    if (!toFile) {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        // The status comes from fflush: a flush that fails, for example on a closed pipe, gives 2.
        return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
    }
    // The existing-file rule of --force is applied again by the writer, in case a file appeared
    // after the early check.
    return writeOutputFile(line.command(), output, text, overwrite) ? kExitOk : kExitUsage;
}

} // namespace virn::authoring
