#pragma once

#include <QString>

#include <array>

namespace virn {

/// The command (element 0) and the argument (element 1) of one script statement.
using StatementParts = std::array<QString, 2>;

/// The two alternatives of a "rand" argument.
using Alternatives = std::array<QString, 2>;

/// The number of semicolons in the script, quoted ones included; raises 6 at the 32,768th.
qint16 CountSeparators(const QString& script);

/// Statement n (from 0) of the script, untrimmed:
///   statement -> spaces* command [' ' argument [' ' ignored*]] (';' | end)
///   part      -> (plain-char | '"' any-char quoted-char* ['"'])*
/// where a plain character is neither ';' nor ' ' and only U+0020 counts as a space. The
/// start of statement n is found by counting semicolons from the start, quotes or not.
StatementParts ParseStatement(qint16 n, const QString& script);

/// The statement that ParseStatement gives for the statement whose start (before its
/// leading spaces) is the index `start` of the script; `start` may be the script's length.
StatementParts statementAt(const QString& script, qsizetype start);
/// The same into `parts`, whose texts keep their memory from one statement to the next: a walk
/// over many scripts then allocates nothing for most statements.
void statementAt(const QString& script, qsizetype start, StatementParts& parts);

/// The start of the statement after the one that starts at `start`: the index just behind
/// the first semicolon from `start` on, quoted or not, or the script's length when there is
/// none. Walking a script with it visits the statement starts of ParseStatement in order.
qsizetype nextStatementStart(const QString& script, qsizetype start);

/// The text before the first comma and the text between the first and the second comma.
/// Raises 9 at a character other than a comma after the second comma and 6 at the 32,768th
/// comma; nothing is trimmed.
Alternatives SplitAlternatives(const QString& text);

} // namespace virn
