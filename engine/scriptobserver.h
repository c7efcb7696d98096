#pragma once

#include <QString>

namespace virn {

/// Told what the interpreter does statement by statement, for a tool that follows a game
/// through the real engine (the play-test); the player has none.
class ScriptObserver
{
public:
    ScriptObserver() = default;
    virtual ~ScriptObserver() = default;
    ScriptObserver(const ScriptObserver&) = delete;
    ScriptObserver& operator=(const ScriptObserver&) = delete;

    /// Statement `number` (from 1) of the script run from outside starts; the statements of
    /// the alternatives of a "rand" belong to the "rand".
    virtual void statementStarts(int number) = 0;
    /// The statement handler, or an unrecognised command, showed `message`.
    virtual void statementMessage(const QString& message) = 0;
};

} // namespace virn
