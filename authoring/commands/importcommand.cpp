// virnquest import: a quest file built from its text form.
#include "commandline.h"
#include "commands.h"
#include "nametaken.h"
#include "newname.h"
#include "questtable.h"
#include "roomcount.h"
#include "textfile.h"
#include "textform.h"
#include "textformwriter.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace virn::authoring {

int runImport(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("import"), QStringLiteral("ТЕКСТ [-o ФАЙЛ] [--force]"),
                     QStringLiteral("Собирает файл квеста нашего формата из текстового вида "
                                    "(virnquest export). По умолчанию пишет data.mdb\nв рабочей "
                                    "папке; существующий файл заменяется только с --force."),
                     1);
    line.addOutputOption(QStringLiteral("файл квеста, который собрать"), QStringLiteral("ФАЙЛ"));
    line.addForceOption(QStringLiteral("заменить файл квеста, если он уже есть"));
    if (const auto status = line.parse(arguments))
        return *status;
    // Unlike the reading commands there is no default here: the text file must be named, and parse
    // has already refused more than one.
    if (line.files().isEmpty())
        return usageError(line.command(), QStringLiteral("не указан файл с текстом квеста"));

    const QString source = line.files().first();
    // Without -o the quest is written to the default quest file name.
    const QString output = line.output(questtable::kFileName);
    const bool force = line.force();
    // Checked before the text is read and parsed; --force is passed on to writeQuestFile as well.
    if (!force && isNameTaken(output)) {
        printError(QStringLiteral("virnquest import: файл «%1» уже есть; чтобы заменить его, "
                                  "укажите --force")
                       .arg(output));
        return kExitUsage;
    }

    const std::optional<QByteArray> read = readTextFile(line.command(), source);
    if (!read)
        return kExitUsage;
    const QByteArray& text = *read;
    // A file holding only spaces or line breaks counts as empty.
    if (text.trimmed().isEmpty()) {
        printError(QStringLiteral("virnquest import: %1: файл пуст, в нём нет ни одной комнаты")
                       .arg(source));
        return kExitUsage;
    }

    Quest quest;
    try {
        quest = textform::fromText(text);
    } catch (const textform::TextError& e) {
        // A line number appears only when the error carries one above zero, giving for example
        // "quest.yaml, строка 12"; otherwise only the source is named.
        const QString where =
            e.line() > 0 ? QStringLiteral("%1, строка %2").arg(source).arg(e.line()) : source;
        printError(QStringLiteral("virnquest import: %1: %2").arg(where, e.message()));
        return kExitUsage;
    }
    try {
        // Errors met while writing the quest are reported against the output file, not the text.
        textform::writeQuestFile(quest, output, force);
    } catch (const RuntimeError& e) {
        return reportError(output, e);
    }
    // The success line names the output and how many rooms were written.
    printOut(QStringLiteral("%1: %2").arg(output, roomCountText(quest.roomCount())));
    return kExitOk;
}

} // namespace virn::authoring
