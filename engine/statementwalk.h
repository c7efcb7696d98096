#pragma once

#include "textf.h"

#include <QString>

namespace virn {

/// The statements of a script as RunScript takes them: as many as statementCount gives, in
/// order, each one parsed as ParseStatement parses it, found by a walk over the semicolons in
/// place of a count from the start. The walk keeps a reference to the script.
class StatementWalk
{
public:
    /// Counts the statements: raises 6 (overflow) from 32,767 semicolons on, as RunScript does
    /// before it runs any statement.
    explicit StatementWalk(const QString& script);

    /// Parses the next statement into `parts` (untrimmed, their memory kept from one statement
    /// to the next); false, and `parts` untouched, after the last one.
    bool next(StatementParts& parts);
    /// The number of the statement that `next` gave last, from 1; 0 before the first.
    int number() const { return m_number; }
    /// How many statements the script runs through at most.
    int count() const { return m_count; }
    /// Whether a statement after the one that `next` gave last has a command: one that the
    /// script would reach if it did not stop there.
    bool anyCommandAfter() const;

private:
    const QString& m_script;
    int m_count = 0;
    int m_number = 0;
    qsizetype m_start = 0; ///< where statement m_number starts
};

} // namespace virn
