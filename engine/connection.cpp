#include "connection.h"

#include "runtimeerror.h"

namespace virn {

void Connection::Open(const QString&, const QString&, int)
{
    m_file = QuestFile::open(m_text);
}

void Connection::openFile(const QString& provider, const QString& path)
{
    m_file = QuestFile::open(provider, path);
}

std::unique_ptr<RowSource> Connection::execute(const QString& source)
{
    const SelectQuery query = SelectQuery::parse(source);
    // The player's cursor reads whole rooms: its query names no fields.
    if (!query.fields.isEmpty())
        throw err::syntaxErrorInFrom();
    if (!m_file)
        throw err::objectNotSet();
    return m_file->rows(query.table);
}

void Connection::Close()
{
    m_file.reset();
}

} // namespace virn
