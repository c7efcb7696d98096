// virnquest convert: an Access quest to our format, by the editor's own conversion.
#include "convertcommand.h"

#include "commandline.h"
#include "commands.h"
#include "jetfile.h"
#include "questtable.h"

#include <QFileInfo>

namespace virn::authoring {

// Returns where the in-place conversion kept the original, or an empty string after writing to
// `output`; runConvert tells these two outcomes apart by emptiness.
QString convertQuest(const QString& source, const QString& output, bool overwrite)
{
    const QString name = QFileInfo(source).fileName();
    // A quest already in SQLite is refused with a RuntimeError that names the file by its bare
    // name.
    if (questtable::detectFormat(source) == questtable::FileFormat::Sqlite)
        throw err::writeFailed(name, QStringLiteral("файл уже в нашем формате."));
    // An -o naming the source by another spelling, such as "./q.mdb" for "q.mdb", counts as
    // converting in place.
    if (output.isEmpty() ||
        QFileInfo(output).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return jetfile::convertToQuestFile(source);

    // The empty result tells runConvert to report the -o file, not a kept original.
    jetfile::convertToQuestFile(source, output, overwrite);
    return {};
}

int runConvert(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("convert"), QStringLiteral("[-o ФАЙЛ] [--force] [ФАЙЛ]"),
                     QStringLiteral("Переводит квест Access (Jet 3 или Jet 4) в наш формат так "
                                    "же, как редактор. Без -o файл переводится\nна месте, а "
                                    "оригинал сохраняется рядом как ФАЙЛ.jet; с -o оригинал не "
                                    "меняется."),
                     1);
    line.addOutputOption(QStringLiteral("записать переведённый квест в этот файл"),
                         QStringLiteral("ФАЙЛ"));
    line.addForceOption(QStringLiteral("заменить файл -o, если он уже есть"));
    if (const auto status = line.parse(arguments))
        return *status;
    const QString source = line.questFile();
    try {
        // An existing regular file that is already SQLite ends here with status 0 and a note,
        // rather than reaching the error that convertQuest raises for it.
        if (QFileInfo(source).isFile() &&
            questtable::detectFormat(source) == questtable::FileFormat::Sqlite) {
            writeOut(QStringLiteral("«%1» уже в нашем формате: переводить нечего, ничего не "
                                    "записано.\n")
                         .arg(source));
            return kExitOk;
        }
        // Without -o, output() is empty and the conversion happens in place; --force only matters
        // when -o names an existing file.
        const QString kept = convertQuest(source, line.output(), line.force());
        if (!kept.isEmpty())
            writeOut(QStringLiteral("«%1» переведён в наш формат; оригинал сохранён как «%2».\n")
                         .arg(source, QFileInfo(kept).fileName()));
        else
            writeOut(QStringLiteral("«%1» переведён в наш формат и записан в «%2».\n")
                         .arg(source, line.output()));
    } catch (const RuntimeError& e) {
        // Any RuntimeError from probing or converting ends with status 2, reported against the
        // source.
        return reportError(source, e);
    }
    return kExitOk;
}

} // namespace virn::authoring
