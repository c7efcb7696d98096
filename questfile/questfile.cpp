/*
 * Turns a query or a connection text into a quest file ready to read. SelectQuery::parse takes the
 * table and fields out of a query; open() checks the provider and the file's format before a
 * QuestFile is handed out; rows() then gives a SQLite row source for the own format and a Jet one
 * for any other.
 */
#include "questfile.h"

#include "jetrowsource.h"
#include "newname.h"
#include "runtimeerror.h"
#include "sqliterowsource.h"

#include <QRegularExpression>

#include <utility>

namespace virn {

SelectQuery SelectQuery::parse(const QString& text)
{
    // The fields are matched lazily up to the first blank-bounded "from", and the table name stops
    // at a blank, bracket or semicolon, so "select q1, q2 from [virn];" gives table virn and
    // fields q1 and q2.
    static const QRegularExpression query(
        QStringLiteral(R"(^\s*select\s+(.+?)\s+from\s+\[?([^\s\[\];]+)\]?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = query.match(text);
    if (!match.hasMatch())
        throw err::syntaxErrorInFrom();
    SelectQuery result;
    result.table = match.captured(2);
    const QString fields = match.captured(1).trimmed();
    if (fields == QLatin1String("*"))
        return result;
    for (const QString& field : fields.split(QLatin1Char(','))) {
        const QString name = field.trimmed();
        // An empty piece, as from "q1,,q2" or a trailing comma, or a star beside other fields, is
        // the same syntax error as a query that does not match.
        if (name.isEmpty() || name.contains(QLatin1Char('*')))
            throw err::syntaxErrorInFrom();
        result.fields.append(name);
    }
    return result;
}

QuestFile::QuestFile(QString path, questtable::FileFormat format)
    : m_path(std::move(path)), m_format(format)
{}

QuestFile QuestFile::open(const QString& connectionText)
{
    const ConnectionString parts = ConnectionString::parse(connectionText);
    return open(parts.provider, parts.dataSource);
}

QuestFile QuestFile::open(const QString& provider, const QString& path)
{
    providers::require(provider);
    QuestFile file(path, questtable::detectFormat(path));
    providers::requireReadable(provider, file.m_format, newname::displayName(file.m_path));
    return file;
}

QuestFile QuestFile::openPath(const QString& path)
{
    return {path, questtable::detectFormat(path)};
}

std::unique_ptr<RowSource> QuestFile::rows(const QString& table, sqlitefile::Access access) const
{
    if (isOwnFormat())
        return std::make_unique<SqliteRowSource>(m_path, table, access);
    return std::make_unique<JetRowSource>(m_path, table);
}

} // namespace virn
