#pragma once

#include <QString>

namespace virn::authoring {

/// Converts the Access quest at `source` to our format by the editor's conversion. Without an
/// output (empty `output`, or `output` naming `source` itself) it converts in place, keeping the
/// original beside it as the editor does, and returns where the original was kept; otherwise
/// it writes the converted quest to `output` (an existing file only with `overwrite`) and leaves
/// `source` untouched. Raises the run-time errors of the conversion.
QString convertQuest(const QString& source, const QString& output, bool overwrite);

} // namespace virn::authoring
