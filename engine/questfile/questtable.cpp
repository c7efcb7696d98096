/*
 * Defines the quest table's field list and SQL schema, creates a new SQLite quest file holding
 * that empty table, and tells a file's format from its first bytes. createQuestFile refuses any
 * existing path and removes the file it made when SQLite fails. detectFormat checks the SQLite
 * header first, then the Jet signature with its version byte and minimum size, and throws for
 * anything else.
 */
#include "questtable.h"

#include "runtimeerror.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QFile>
#include <QFileInfo>

namespace virn::questtable {

namespace {

// A Jet file starts with a page whose bytes 4..19 name the engine; byte 0x14 is its version.
constexpr qsizetype kJetSignatureOffset = 4;
// sizeof counts the closing NUL, so the check compares 16 bytes: the 15 letters and a zero byte,
// which are bytes 4..19.
constexpr char kJetSignature[] = "Standard Jet DB";
constexpr qsizetype kJetVersionOffset = 0x14;
constexpr char kSqliteSignature[] = "SQLite format 3";

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

const QStringList& fieldNames()
{
    // Built once, on the first call; the order must match the columns of createTableSql().
    static const QStringList names = {
        QStringLiteral("ID"),    QStringLiteral("capt"), QStringLiteral("hist"),
        QStringLiteral("q1"),    QStringLiteral("q2"),   QStringLiteral("q3"),
        QStringLiteral("q4"),    QStringLiteral("d1"),   QStringLiteral("d2"),
        QStringLiteral("d3"),    QStringLiteral("d4"),   QStringLiteral("thing"),
        QStringLiteral("dthing")};
    return names;
}

bool isField(const QString& name)
{
    return fieldNames().contains(name);
}

QString createTableSql()
{
    return QStringLiteral("CREATE TABLE virn (ID INTEGER PRIMARY KEY AUTOINCREMENT, capt TEXT, "
                          "hist TEXT, q1 TEXT, q2 TEXT, q3 TEXT, q4 TEXT, d1 TEXT, d2 TEXT, "
                          "d3 TEXT, d4 TEXT, thing TEXT, dthing TEXT)");
}

void createQuestFile(const QString& path)
{
    if (QFileInfo::exists(path))
        throw err::writeFailed(displayName(path), QStringLiteral("файл уже существует."));
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(createTableSql().toStdString());
    } catch (const SQLite::Exception& e) {
        // Removing the partly made file keeps a later attempt from failing the exists check above.
        QFile::remove(path);
        throw err::writeFailed(displayName(path), QString::fromUtf8(e.what()));
    }
}

FileFormat detectFormat(const QString& path)
{
    QFile file(path);
    // Checked before opening, so a missing file reports not-found rather than an unknown format.
    if (!QFileInfo::exists(path))
        throw err::fileNotFound(displayName(path));
    if (!file.open(QIODevice::ReadOnly))
        throw err::unrecognizedFormat(displayName(path));
    const QByteArray head = file.read(100);
    // A SQLite header is 100 bytes, so a shorter file is not taken as SQLite even with the
    // signature.
    if (head.size() >= 100 &&
        head.startsWith(QByteArray(kSqliteSignature, sizeof kSqliteSignature)))
        return FileFormat::Sqlite;
    // Jet pages are 2 KiB (Jet 3) or 4 KiB (Jet 4); anything shorter than one page is no Jet file.
    if (head.size() > kJetVersionOffset && head.mid(kJetSignatureOffset, sizeof kJetSignature) ==
                                               QByteArray(kJetSignature, sizeof kJetSignature)) {
        const auto version = static_cast<unsigned char>(head.at(kJetVersionOffset));
        // For example, version 0 in a 1500-byte file fails here and falls through to the error.
        if (version == 0 && file.size() >= 2048)
            return FileFormat::Jet3;
        if (version == 1 && file.size() >= 4096)
            return FileFormat::Jet4;
    }
    throw err::unrecognizedFormat(displayName(path));
}

} // namespace virn::questtable
