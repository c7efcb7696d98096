#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace virn::jetfile {

/// One table of a Jet file, read whole: the columns by name, the rows in the order a table scan
/// returns them (deleted rows skipped). A null field is std::nullopt; an empty text is "".
struct Table
{
    QStringList columns;
    std::vector<std::vector<std::optional<QString>>> rows;
};

/// Reads table `tableName` (found by name, case-insensitive as Jet is) of the Jet 3 or Jet 4 file
/// at `path`. Raises 3024 when the file is missing, 3343 when it is no Jet file, 3078 when the
/// table is missing and 3049 when the file is damaged. The file is read by the reader program
/// virn-jetread, so that a hostile file can neither crash nor hang the caller; 3706 when that
/// program cannot be started. Of the quest's table only its thirteen fields are read, and one
/// of them other than `ID` that is not text makes the file damaged.
Table readTable(const QString& path, const QString& tableName);

/// Converts the Jet quest at `path` into our own format in place and returns the path under
/// which the original is kept byte for byte: `path` + ".jet", or ".jet.1", ".jet.2", ... when
/// that name is taken. Rooms keep their order and so their numbers (IDs become 1..N); every
/// field is kept exactly. At no moment is there no complete quest at `path`. On failure `path`
/// is left as it was, nothing else is left behind, and a run-time error is raised.
QString convertToQuestFile(const QString& path);

/// Writes the Jet quest at `path` as a quest file of our own format at `output`, leaving `path`
/// as it is; the new file has the original's permissions. A file at `output` is replaced only
/// with `replace`, else the conversion fails before it reads anything. On failure `output` is
/// left as it was and nothing else is left behind.
void convertToQuestFile(const QString& path, const QString& output, bool replace);

} // namespace virn::jetfile
