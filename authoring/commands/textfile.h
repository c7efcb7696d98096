#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace virn::authoring {

/// Whether `path` names a quest's text form rather than a quest file: a name ending in .yaml
/// or .yml, whatever the case.
bool isTextFormName(const QString& path);

/// The bytes of the text file `path` ("-": the standard input); on failure reports why as
/// "virnquest <command>: не удается прочитать «path»: ..." and gives nothing.
std::optional<QByteArray> readTextFile(const QString& command, const QString& path);

/// Writes `text` to `path` through a new file beside it, renamed into place; on failure
/// reports why and gives false ("-": the standard output).
bool writeTextFile(const QString& command, const QString& path, const QByteArray& text);

} // namespace virn::authoring
