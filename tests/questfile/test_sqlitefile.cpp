/*
 * Checks that sqlitefile::error turns each SQLite result code into the program's error number,
 * chosen by whether the file was being opened, read or written. It also checks that the
 * description is never empty and holds no Latin letter outside the quoted file name, so the
 * library's English message never reaches the user.
 */
#include "runtimeerror.h"
#include "sqlitefile.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace virn;
using sqlitefile::Access;

namespace {

// The description without the file's name, which is the only Latin text it may hold.
QString wording(const RuntimeError& e)
{
    // With the quoted name taken out, any Latin letter left in the description would be text in
    // English.
    return QString(e.description()).remove(QStringLiteral("«data.mdb»"));
}

} // namespace

TEST(SqliteFile, EveryFailureAUserCanMeetIsToldInRussianWithItsNumber)
{
    // While reading, busy and locked codes count as a failed read, whereas opening and writing
    // report the lock; extended codes such as SQLITE_READONLY_ROLLBACK and SQLITE_IOERR_SHORT_READ
    // must map like their primary codes; damaged and not-a-database map the same under every
    // access; a plain SQLITE_ERROR falls to the read or write failure of its access.
    const struct
    {
        const char* name;
        int code;
        int opening;
        int reading;
        int writing;
    } cases[] = {
        {"busy", SQLITE_BUSY, err::kFileLocked, err::kReadFailed, err::kFileLocked},
        {"locked", SQLITE_LOCKED, err::kFileLocked, err::kReadFailed, err::kFileLocked},
        {"read-only", SQLITE_READONLY, err::kReadOnly, err::kReadFailed, err::kReadOnly},
        {"an unfinished write that cannot be rolled back", SQLITE_READONLY_ROLLBACK, err::kReadOnly,
         err::kReadFailed, err::kReadOnly},
        {"cannot open", SQLITE_CANTOPEN, err::kReadFailed, err::kReadFailed, err::kWriteFailed},
        {"no permission", SQLITE_PERM, err::kReadFailed, err::kReadFailed, err::kWriteFailed},
        {"disk full", SQLITE_FULL, err::kReadFailed, err::kReadFailed, err::kWriteFailed},
        {"input/output error", SQLITE_IOERR, err::kReadFailed, err::kReadFailed, err::kWriteFailed},
        {"short read", SQLITE_IOERR_SHORT_READ, err::kReadFailed, err::kReadFailed,
         err::kWriteFailed},
        {"out of memory", SQLITE_NOMEM, err::kReadFailed, err::kReadFailed, err::kWriteFailed},
        {"damaged", SQLITE_CORRUPT, err::kDatabaseDamaged, err::kDatabaseDamaged,
         err::kDatabaseDamaged},
        {"not a database", SQLITE_NOTADB, err::kUnrecognizedFormat, err::kUnrecognizedFormat,
         err::kUnrecognizedFormat},
        {"a code without words of its own", SQLITE_ERROR, err::kReadFailed, err::kReadFailed,
         err::kWriteFailed},
    };
    // Static, so the expression is built once for all cases and accesses.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The library's own message is English; none of it may reach the user.
        const SQLite::Exception failure("database is locked or unable to open database file",
                                        c.code);
        // Each code is tried under all three kinds of access, each with the number the case
        // expects for it.
        for (const auto& [access, number] :
             {std::pair{Access::Opening, c.opening}, std::pair{Access::Reading, c.reading},
              std::pair{Access::Writing, c.writing}}) {
            const RuntimeError e = sqlitefile::error(failure, QStringLiteral("data.mdb"), access);
            EXPECT_EQ(e.number(), number) << int(access);
            EXPECT_FALSE(wording(e).contains(latin)) << e.description().toStdString();
            // An empty description would pass the Latin check trivially, so it is ruled out
            // separately.
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
}
