/*
 * Reads and writes the quest's text form for the commands, with "-" meaning the standard input or
 * output. Reads report a reason that tells a missing file from a folder, a permission problem or a
 * plain read error. Writes go through QSaveFile, so the target file only changes when the whole
 * text has been written and committed.
 */
#include "textfile.h"

#include "commandline.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace virn::authoring {

namespace {

// Why the text file could not be read.
QString readFailureReason(const QFile& file)
{
    // A failure after a successful open is a plain read error; only an open failure is explained
    // by looking at the path.
    if (file.error() != QFileDevice::OpenError)
        return QStringLiteral("ошибка чтения.");
    const QFileInfo info(file.fileName());
    if (info.isDir())
        return QStringLiteral("это папка.");
    return info.exists() ? QStringLiteral("нет прав на чтение файла.")
                         : QStringLiteral("файла нет.");
}

} // namespace

bool isTextFormName(const QString& path)
{
    return path.endsWith(QLatin1String(".yaml"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".yml"), Qt::CaseInsensitive);
}

std::optional<QByteArray> readTextFile(const QString& command, const QString& path)
{
    QFile file;
    bool opened = false;
    // "-" reads the standard input, so no file name is set and the failure reason looks at an
    // empty name.
    if (path == QLatin1String("-")) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    QByteArray text;
    if (opened)
        text = file.readAll();
    // readAll can fail after the open succeeded, so the device's error is checked as well as the
    // open.
    if (!opened || file.error() != QFileDevice::NoError) {
        printError(QStringLiteral("virnquest %1: не удается прочитать «%2»: %3")
                       .arg(command, path, readFailureReason(file)));
        return std::nullopt;
    }
    return text;
}

bool writeTextFile(const QString& command, const QString& path, const QByteArray& text)
{
    // The standard output gets the bytes as they are, and success depends only on the flush.
    if (path == QLatin1String("-")) {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return std::fflush(stdout) == 0;
    }
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // With QSaveFile, the text goes to a temporary file that commit renames over `path`. Any
    // failure before commit leaves the existing file as it was.
    if (!opened || file.write(text) != text.size() || !file.commit()) {
        // Once the open succeeded, a short write or a failed commit is a write error; otherwise
        // writeFailureReason explains why the path could not be opened.
        const QString reason = opened ? QStringLiteral("ошибка записи.") : writeFailureReason(path);
        printError(QStringLiteral("virnquest %1: не удается записать «%2»: %3")
                       .arg(command, path, reason));
        return false;
    }
    return true;
}

} // namespace virn::authoring
