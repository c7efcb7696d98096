#pragma once

#include <QString>

#include <utility>

namespace virn {

/// The five commands of the script language, and the rest.
enum class Command
{
    GoTo,         ///< "%": GoToRoom(n)
    Message,      ///< "msg": a message box with the argument
    RandomRoom,   ///< "rndm": room 1 or 2 by a draw
    RandomBranch, ///< "rand": one of two alternatives by a draw
    End,          ///< "end": GoToRoom(n), then the ended state
    Unrecognised, ///< anything else: the script stops with a message
};

/// The number of statements that a script runs through at most: its semicolons, quoted ones
/// included, and one; raises 6 (overflow) from 32,767 semicolons on, the number being a 16-bit
/// value too.
qint16 statementCount(const QString& script);

/// The text without its leading and trailing spaces (U+0020 only), as a statement's parts are
/// trimmed before they are carried out.
QString trimSpaces(const QString& text);
QStringView trimSpaces(QStringView text);
/// Where that trimmed text stands in `text`: the index of its first character and the index
/// after its last (both the same for a text of spaces alone).
std::pair<qsizetype, qsizetype> trimmedRange(QStringView text);

/// The command of a trimmed command text, compared after lower-casing with "%", "msg", "rndm",
/// "rand" and "end", in this order.
Command commandOf(QStringView trimmedCommand);

/// The message of an unrecognised command, which names the command as written.
QString unrecognisedCommandMessage(const QString& trimmedCommand);

/// The statement handler's message around an error's description.
QString statementErrorMessage(const QString& description);

/// "rand" runs its first alternative for a draw up to 0.5 (included), else the second.
inline bool takesFirstAlternative(float r)
{
    return r <= 0.5f;
}

/// "rndm" moves from room 1 by its draw rounded half to even: 0 up to 0.5, 1 above.
inline int randomRoomStep(float r)
{
    return r > 0.5f ? 1 : 0;
}

} // namespace virn
