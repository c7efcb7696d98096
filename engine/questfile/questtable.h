#pragma once

#include <QString>
#include <QStringList>

namespace virn::questtable {

/// The one table of a quest; every record is one room.
inline const QString kTableName = QStringLiteral("virn");

/// The file both programs open in their working directory.
inline const QString kFileName = QStringLiteral("data.mdb");

/// The marker that hides a choice; compared exactly.
inline const QString kNoChoice = QStringLiteral("non");

/// Every field of a room, `ID` first, in the order of the table's definition.
const QStringList& fieldNames();

/// True for the name of a field of `virn` (exact spelling).
bool isField(const QString& name);

/// The statement that makes the table in our own file format.
QString createTableSql();

/// Makes a new quest file at `path` holding the empty table. Fails with a run-time error when
/// a file of that name exists already: an existing file is never overwritten.
void createQuestFile(const QString& path);

enum class FileFormat
{
    Sqlite, ///< our own format
    Jet3,   ///< the older Access 97 format
    Jet4,   ///< the older Access 2000/2003 format
};

/// Tells the format of the file by its first bytes. Raises 3024 when it does not exist and
/// 3343 when it is none of the known formats (an empty, truncated or text file).
FileFormat detectFormat(const QString& path);

} // namespace virn::questtable
