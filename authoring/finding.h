#pragma once

#include <QString>

namespace virn::authoring {

enum class Severity
{
    Error,   ///< the player ends with its run-time report, or a statement fails
    Warning, ///< the player goes on, but not as the author meant
    Note,    ///< worth knowing
};

/// One finding of the check, at a room, a field and a statement where it has them.
struct Finding
{
    QString code;
    Severity severity = Severity::Error;
    int room = 0;  ///< room number from 1; 0 for the quest as a whole
    QString field; ///< "d2", "q3", "hist"...; empty when the finding is about a room or the quest
    int statement = 0; ///< statement number from 1; 0 when it is about a whole field
    QString text;      ///< the text concerned
    QString message;   ///< what it is and what the player will do
};

} // namespace virn::authoring
