#pragma once

#include <QString>
#include <QStringList>

namespace virn::questtable {

/// The one table of a quest; every record is one room.
inline const QString kTableName = QStringLiteral("virn");

/// The file that the player and the editor open in their working directory, and that the
/// launcher and virnquest look for in a quest's folder.
inline const QString kFileName = QStringLiteral("data.mdb");

/// The marker that hides a choice; compared exactly.
inline const QString kNoChoice = QStringLiteral("non");

/// Every field of a room, `ID` first, in the order of the table's definition.
const QStringList& fieldNames();

/// True for the name of a field of `virn` (exact spelling).
bool isField(const QString& name);

/// The statement that makes the table in our own file format.
QString createTableSql();

enum class FileFormat
{
    Sqlite, ///< our own format
    Jet3,   ///< the older Access 97 format
    Jet4,   ///< the older Access 2000/2003 format
};

/// Tells the format of the file by its first bytes. Raises 3024 when it does not exist (or is a
/// link to a missing file), 3343 when it is no regular file (a folder, a FIFO, a device) or
/// none of the known formats (an empty, truncated or text file), and 3051 when it cannot be
/// read. Nothing but a regular file is ever opened.
FileFormat detectFormat(const QString& path);

} // namespace virn::questtable
