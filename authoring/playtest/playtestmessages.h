#pragma once

#include "scriptobserver.h"

#include <vector>

namespace virn::playtest {

/// The messages of the statement handler and of unrecognised commands that the interpreter
/// showed, each with the statement of the script Go ran that showed it.
class StatementMessages : public ScriptObserver
{
public:
    struct Shown
    {
        int statement = 0; ///< from 1
        QString text;
    };

    void statementStarts(int number) override { m_statement = number; }
    void statementMessage(const QString& message) override
    {
        m_shown.push_back({m_statement, message});
    }

    /// The messages since the last clear, in the order shown.
    const std::vector<Shown>& shown() const { return m_shown; }
    void clear()
    {
        m_shown.clear();
        m_statement = 0;
    }

private:
    int m_statement = 0;
    std::vector<Shown> m_shown;
};

} // namespace virn::playtest
