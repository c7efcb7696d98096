/*
 * Guards and performs the writing of a command's output file. mayWriteOutput is the early check a
 * command makes before doing its work. writeOutputFile repeats the folder check, hands the bytes
 * to OutputFile, and on failure prints one line with the best reason it can find. Overwrite::Never
 * maps to NoReplace and the other two values to Replace. namesQuestFile lets a command refuse an
 * output that would land on its own quest.
 */
#include "commandoutput.h"

#include "commandline.h"
#include "nametaken.h"
#include "newname.h"
#include "outputfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace virn::authoring {

namespace {

void printExisting(const QString& command, const QString& path)
{
    printError(
        QStringLiteral("virnquest %1: файл «%2» уже есть; чтобы заменить его, укажите --force")
            .arg(command, path));
}

void printFolder(const QString& command, const QString& path)
{
    printError(
        QStringLiteral("virnquest %1: не удается записать «%2»: это папка.").arg(command, path));
}

} // namespace

bool mayWriteOutput(const QString& command, const QString& path, Overwrite overwrite)
{
    if (QFileInfo(path).isDir()) {
        printFolder(command, path);
        return false;
    }
    // Force and Always both skip the test for an existing name.
    if (overwrite == Overwrite::Never && isNameTaken(path)) {
        printExisting(command, path);
        return false;
    }
    return true;
}

Overwrite overwriteOf(const CommandLine& line)
{
    return line.force() ? Overwrite::Force : Overwrite::Never;
}

bool namesQuestFile(const QString& output, const QString& quest)
{
    // The absolute-path comparison also matches two spellings of one path, such as "q.mdb" and
    // "./q.mdb".
    return newname::isSameFile(output, quest) ||
           QFileInfo(output).absoluteFilePath() == QFileInfo(quest).absoluteFilePath();
}

bool writeOutputFile(const QString& command, const QString& path, const QByteArray& bytes,
                     Overwrite overwrite, const QString& hint)
{
    if (QFileInfo(path).isDir()) {
        printFolder(command, path);
        return false;
    }
    OutputFile file(path, overwrite == Overwrite::Never ? OutputFile::Placement::NoReplace
                                                        : OutputFile::Placement::Replace);
    // commit is reached only after write succeeded.
    if (file.write(bytes) && file.commit())
        return true;
    const int error = file.error();
    // An existing file met under NoReplace gets the same message as mayWriteOutput, naming
    // --force.
    if (error == EEXIST && overwrite == Overwrite::Never) {
        printExisting(command, path);
        return false;
    }
    // The file system tells more than the error: which folder is missing or cannot be written.
    QString reason = writeFailureReason(path);
    // When the file system showed nothing wrong, the error code itself is turned into the reason.
    if (reason == QStringLiteral("ошибка записи."))
        reason = newname::ioReason(error);
    QString text =
        QStringLiteral("virnquest %1: не удается записать «%2»: %3").arg(command, path, reason);
    // The hint is added only for permission and read-only errors, for example after EACCES but not
    // after ENOSPC.
    if (!hint.isEmpty() && (error == EACCES || error == EPERM || error == EROFS))
        text += QLatin1Char(' ') + hint;
    printError(text);
    return false;
}

} // namespace virn::authoring
