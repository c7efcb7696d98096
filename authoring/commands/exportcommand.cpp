// virnquest export: a quest file to its text form.
#include "commandline.h"
#include "commands.h"
#include "textform.h"

#include <QSaveFile>

#include <cstdio>

namespace virn::authoring {

namespace {

const QString kOutput = QStringLiteral("output");

} // namespace

int runExport(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("export"), QStringLiteral("[-o ТЕКСТ] [ФАЙЛ]"),
                     QStringLiteral("Записывает квест ФАЙЛ (наш формат или Access) в текстовом "
                                    "виде YAML: комнаты по порядку номеров,\nкаждое поле на своей "
                                    "строке. Без -o текст выводится на стандартный вывод."),
                     1);
    line.addOption(QCommandLineOption({QStringLiteral("o"), kOutput},
                                      QStringLiteral("записать текст в этот файл"),
                                      QStringLiteral("ТЕКСТ")));
    if (const auto status = line.parse(arguments))
        return *status;

    QByteArray text;
    try {
        text = textform::toText(textform::readQuestFile(line.questFile()));
    } catch (const RuntimeError& e) {
        return reportError(line.questFile(), e);
    } catch (const textform::TextError& e) {
        printError(QStringLiteral("virnquest export: %1").arg(e.message()));
        return kExitUsage;
    }
    const QString output = line.value(kOutput);
    if (output.isEmpty() || output == QLatin1String("-")) {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
    }
    QSaveFile file(output);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (!opened || file.write(text) != text.size() || !file.commit()) {
        const QString reason =
            opened ? QStringLiteral("ошибка записи.") : writeFailureReason(output);
        printError(
            QStringLiteral("virnquest export: не удается записать «%1»: %2").arg(output, reason));
        return kExitUsage;
    }
    return kExitOk;
}

} // namespace virn::authoring
