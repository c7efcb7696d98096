#pragma once

#include "runtimeerror.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
class Exception;
} // namespace SQLite

// What the programs share about a quest file in our own format, an SQLite database: how a
// failure of the database library reaches the user, how names are put into statements, and
// how a file left in the middle of a write is brought back to its last committed state.
namespace virn::sqlitefile {

/// How long a connection waits for another program that holds the file before it fails.
constexpr int kBusyTimeoutMs = 5000;

/// What the program was doing with the file when the database library failed.
enum class Access
{
    Opening, ///< the editor opening the table (a locked file is error 3218)
    Reading, ///< reading rows (every failure but a damaged or foreign file is 3051)
    Writing, ///< writing rows (locked 3218, read-only 3027)
};

/// The run-time error for a failure of the database library, with a Russian reason: 3343 for
/// a file that is no database, 3049 for a damaged one, else as `access` says. The numbers do
/// not depend on the wording of the library's own (English) messages.
RuntimeError error(const SQLite::Exception& e, const QString& fileName, Access access);

/// The Russian reason for an extended result code of the database library.
QString reason(int extendedCode);

/// `identifier` quoted for a statement. Only our own fixed names are ever quoted (the table
/// and field names of the quest); square brackets never turn an unknown name into a string.
QString quoted(const QString& identifier);

/// True when the failure is that of a read-only connection that found a write left
/// unfinished by a program that ended during it (a hot journal).
bool isInterruptedWrite(const SQLite::Exception& e);

/// Brings the file at `path` back to its last committed state after a writer ended in the
/// middle of a write: a read through a read-write connection lets the database library roll
/// the journal back, as the next writer would. Nothing committed is changed. Raises 3051 when
/// the file cannot be written, so that it cannot be brought back.
void recoverInterruptedWrite(const QString& path);

/// The name of the table `name` as the file spells it (names compare case-insensitively), or
/// nothing when the file has no such table.
std::optional<QString> tableName(SQLite::Database& db, const QString& name);

/// The columns of `table` as the file defines them.
QStringList columns(SQLite::Database& db, const QString& table);

} // namespace virn::sqlitefile
