#include "statementwalk.h"

#include "command.h"

namespace virn {

StatementWalk::StatementWalk(const QString& script)
    : m_script(script), m_count(statementCount(script))
{}

bool StatementWalk::next(StatementParts& parts)
{
    if (m_number >= m_count)
        return false;
    // Statement n starts just behind the semicolon that ends statement n - 1, which is where
    // ParseStatement(n - 1, script) finds it by counting from the start.
    if (m_number > 0)
        m_start = nextStatementStart(m_script, m_start);
    ++m_number;
    statementAt(m_script, m_start, parts);
    return true;
}

bool StatementWalk::anyCommandAfter() const
{
    qsizetype start = m_start;
    for (int i = m_number; i < m_count; ++i) {
        start = nextStatementStart(m_script, start);
        // From the end of the script on, every statement is empty.
        if (start >= m_script.size())
            return false;
        if (!statementAt(m_script, start)[0].isEmpty())
            return true;
    }
    return false;
}

} // namespace virn
