#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace virn::questtable {

/// The one table of a quest; every record is one room.
inline const QString kTableName = QStringLiteral("virn");

/// The file that the player and the editor open in their working directory, and that the
/// launcher and virnquest look for in a quest's folder.
inline const QString kFileName = QStringLiteral("data.mdb");

/// The marker that hides a choice; compared exactly.
inline const QString kNoChoice = QStringLiteral("non");

/// Every field of a room, `ID` first, in the order of the table's definition: the one list of
/// the field names, whose order the room model follows (Room::field).
inline constexpr auto kFieldNames =
    std::to_array<std::u16string_view>({u"ID", u"capt", u"hist", u"q1", u"q2", u"q3", u"q4", u"d1",
                                        u"d2", u"d3", u"d4", u"thing", u"dthing"});

/// The same names as texts.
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
