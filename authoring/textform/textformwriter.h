#pragma once

#include "quest.h"

#include <QByteArray>
#include <QString>

// The one writer of the text form and of a quest file made from it.
namespace virn::textform {

/// The text form of `quest` (UTF-8). Raises TextError only if a text could not be written so
/// that it reads back exactly, which the written text is checked for.
QByteArray toText(const Quest& quest);

/// Writes `quest` as a quest file of our format at `path`: into a new file beside it, renamed
/// into place. An existing file is replaced only with `overwrite`; otherwise the write fails
/// with a run-time error and the file stays as it was.
void writeQuestFile(const Quest& quest, const QString& path, bool overwrite);

} // namespace virn::textform
