/*
 * Maps failures of the SQLite library to the program's run-time errors with Russian reasons,
 * quotes identifiers and reads the schema of a quest file. error and isInterruptedWrite both judge
 * a failure by extendedCode, so the detail the library gives is kept wherever it fits the primary
 * code. recoverInterruptedWrite opens a read-write connection and lets its first read roll back a
 * hot journal, mapping a file that cannot be written to the read error with the interrupted-write
 * reason.
 */
#include "sqlitefile.h"

#include "newname.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QFile>

namespace virn::sqlitefile {

namespace {

// The extended code of a failure, or its primary code where the library gave no extended one.
int extendedCode(const SQLite::Exception& e)
{
    const int code = e.getErrorCode();
    const int extended = e.getExtendedErrorCode();
    // An extended code is kept only when positive and its low byte is the primary code, since each
    // extended code is its primary code plus detail in higher bits: SQLITE_READONLY_ROLLBACK under
    // SQLITE_READONLY is kept, while a zero or unrelated extended code falls back to the primary
    // one.
    return extended > 0 && (extended & 0xff) == (code & 0xff) ? extended : code;
}

} // namespace

QString reason(int extendedCode)
{
    // Extended codes with a reason of their own are matched exactly first; everything else is
    // matched on the primary code in its low byte, and an unknown code is shown by its number.
    switch (extendedCode) {
    case SQLITE_READONLY_ROLLBACK:
        return QStringLiteral("запись в файл была прервана, а вернуть его к последнему "
                              "сохранённому состоянию нельзя: нет права на запись.");
    case SQLITE_READONLY_DIRECTORY:
        return QStringLiteral("папка квеста доступна только для чтения.");
    default:
        break;
    }
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return QStringLiteral("он заблокирован другой программой.");
    case SQLITE_READONLY:
        return QStringLiteral("файл доступен только для чтения.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("файл не открывается.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("нет доступа к файлу.");
    case SQLITE_FULL:
        return QStringLiteral("на диске нет места.");
    case SQLITE_IOERR:
        return QStringLiteral("ошибка ввода-вывода.");
    case SQLITE_CORRUPT:
        return QStringLiteral("файл поврежден.");
    case SQLITE_NOTADB:
        return QStringLiteral("это не база данных.");
    case SQLITE_NOMEM:
        return QStringLiteral("не хватает памяти.");
    case SQLITE_TOOBIG:
        return QStringLiteral("значение слишком велико.");
    case SQLITE_INTERRUPT:
        return QStringLiteral("операция прервана.");
    case SQLITE_SCHEMA:
        return QStringLiteral("таблица изменилась во время чтения.");
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return QStringLiteral("значение не подходит к полю таблицы.");
    default:
        return QStringLiteral("ошибка базы данных (код %1).").arg(extendedCode);
    }
}

RuntimeError error(const SQLite::Exception& e, const QString& fileName, Access access)
{
    const int code = extendedCode(e);
    // A foreign or damaged file gets its own error whatever the access; a lock or a read-only file
    // is told apart only while opening or writing, and while reading falls through to the general
    // read error below.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return err::unrecognizedFormat(fileName);
    case SQLITE_CORRUPT:
        return err::databaseDamaged(fileName);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        if (access == Access::Opening)
            return {err::kFileLocked,
                    QStringLiteral("Не удается открыть файл «%1»: он заблокирован другой "
                                   "программой.")
                        .arg(fileName)};
        if (access == Access::Writing)
            return {err::kFileLocked,
                    QStringLiteral("Не удается обновить: файл «%1» заблокирован другой программой.")
                        .arg(fileName)};
        break;
    case SQLITE_READONLY:
        if (access == Access::Opening)
            return {err::kReadOnly,
                    QStringLiteral("Не удается открыть файл «%1»: %2").arg(fileName, reason(code))};
        if (access == Access::Writing)
            return err::readOnly();
        break;
    default:
        break;
    }
    // Every remaining failure takes the error of its access, with the reason from reason();
    // Writing breaks out so that its write error is the function's last return.
    switch (access) {
    case Access::Opening:
        return err::openFailed(fileName, reason(code));
    case Access::Reading:
        return err::readFailed(fileName, reason(code));
    case Access::Writing:
        break;
    }
    return err::writeFailed(fileName, reason(code));
}

QString quoted(const QString& identifier)
{
    // Square brackets quote the name as an identifier: quoted("virn") gives [virn].
    return QLatin1Char('[') + identifier + QLatin1Char(']');
}

bool isInterruptedWrite(const SQLite::Exception& e)
{
    // Only this exact extended code counts; a plain read-only failure is not an interrupted write.
    return extendedCode(e) == SQLITE_READONLY_ROLLBACK;
}

void recoverInterruptedWrite(const QString& path)
{
    const QString fileName = newname::displayName(path);
    try {
        // Never created: the file is there, and a file it cannot write it opens read-only,
        // which the read below then reports.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE,
                            kBusyTimeoutMs);
        // The first read takes a shared lock, finds the journal hot (its writer holds no lock
        // any more) and rolls it back before it reads.
        db.exec("SELECT count(*) FROM sqlite_master");
    } catch (const SQLite::Exception& e) {
        // A rollback that is still impossible, a read-only connection or a file that cannot be
        // opened for writing all mean the journal cannot be rolled back here, reported as a read
        // failure with the interrupted-write reason; any other failure gets the usual read error.
        if (isInterruptedWrite(e) || (e.getErrorCode() & 0xff) == SQLITE_READONLY ||
            (e.getErrorCode() & 0xff) == SQLITE_CANTOPEN)
            throw err::readFailed(fileName, reason(SQLITE_READONLY_ROLLBACK));
        throw error(e, fileName, Access::Reading);
    }
}

std::optional<QString> tableName(SQLite::Database& db, const QString& name)
{
    // NOCASE compares ASCII letters without case, so a table stored as "VIRN" is found by "virn"
    // and returned as "VIRN"; no match gives nothing.
    SQLite::Statement find(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? "
                               "COLLATE NOCASE");
    find.bind(1, name.toStdString());
    if (!find.executeStep())
        return std::nullopt;
    return QString::fromStdString(find.getColumn(0).getString());
}

QStringList columns(SQLite::Database& db, const QString& table)
{
    // Each row of table_info describes one column in definition order, its name in the second
    // result column; a table that does not exist gives no rows and so an empty list.
    SQLite::Statement info(db, ("PRAGMA table_info(" + quoted(table) + ")").toStdString());
    QStringList names;
    while (info.executeStep())
        names.append(QString::fromStdString(info.getColumn(1).getString()));
    return names;
}

} // namespace virn::sqlitefile
