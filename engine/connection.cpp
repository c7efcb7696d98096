#include "connection.h"

#include "jetrowsource.h"
#include "runtimeerror.h"
#include "sqliterowsource.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace virn {

void Connection::Open(const QString&, const QString&, int)
{
    const ConnectionString parts = ConnectionString::parse(m_text);
    providers::require(parts.provider);
    m_path = parts.dataSource;
    m_provider = parts.provider;
    m_format = questtable::detectFormat(m_path);
    providers::requireReadable(m_provider, m_format, QFileInfo(m_path).fileName());
}

std::unique_ptr<RowSource> Connection::execute(const QString& source)
{
    static const QRegularExpression query(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+\[?([^\s\]]+)\]?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = query.match(source);
    if (!match.hasMatch())
        throw err::syntaxErrorInFrom();
    const QString table = match.captured(1);
    if (m_format == questtable::FileFormat::Sqlite)
        return std::make_unique<SqliteRowSource>(m_path, table);
    return std::make_unique<JetRowSource>(m_path, table);
}

void Connection::Close()
{
    m_path.clear();
    m_provider.clear();
}

} // namespace virn
