/*
 * Handles the text side of running a statement: it counts a script's statements, trims a
 * statement's parts, tells the command from its lowered text and builds the two messages that the
 * interpreter shows. None of the functions keeps any state.
 */
#include "command.h"

#include "runtimeerror.h"
#include "textf.h"

#include <algorithm>
#include <array>
#include <limits>

namespace virn {

qint16 statementCount(const QString& script)
{
    const qint16 separators = CountSeparators(script);
    // The count is one more than the separators, so 32,767 separators would overflow the 16-bit
    // result; 3 semicolons, for example, give 4 statements.
    if (separators == std::numeric_limits<qint16>::max())
        throw err::overflow();
    return static_cast<qint16>(separators + 1);
}

std::pair<qsizetype, qsizetype> trimmedRange(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 is trimmed. For a text of spaces alone the first loop reaches the end and the
    // second never runs, so both indices equal the size; "  ab " gives {2, 4}.
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return {begin, end};
}

QStringView trimSpaces(QStringView text)
{
    const auto [begin, end] = trimmedRange(text);
    return text.mid(begin, end - begin);
}

QString trimSpaces(const QString& text)
{
    const QStringView trimmed = trimSpaces(QStringView(text));
    // The whole text shares its characters; only a shorter one is copied.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

Command commandOf(QStringView trimmedCommand)
{
    // Every command is four characters or fewer of plain ASCII, whose lower case needs no
    // table; a longer or other text is lowered as a whole, as the comparison is defined.
    constexpr qsizetype kLongest = 4;
    std::array<char16_t, kLongest> ascii{};
    const bool plain = trimmedCommand.size() <= kLongest &&
                       std::all_of(trimmedCommand.begin(), trimmedCommand.end(),
                                   [](QChar ch) { return ch.unicode() < 0x80; });
    QString lowered;
    QStringView command;
    // The plain path lowers only A to Z, into the stack buffer, with no allocation. `lowered` is
    // declared outside the branch because `command` views its characters and must stay valid
    // through the comparisons below.
    if (plain) {
        for (qsizetype i = 0; i < trimmedCommand.size(); ++i) {
            const char16_t ch = trimmedCommand[i].unicode();
            ascii[size_t(i)] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + (u'a' - u'A')) : ch;
        }
        command = QStringView(ascii.data(), trimmedCommand.size());
    } else {
        lowered = trimmedCommand.toString().toLower();
        command = lowered;
    }
    if (command == u"%")
        return Command::GoTo;
    if (command == u"msg")
        return Command::Message;
    if (command == u"rndm")
        return Command::RandomRoom;
    if (command == u"rand")
        return Command::RandomBranch;
    if (command == u"end")
        return Command::End;
    return Command::Unrecognised;
}

QString unrecognisedCommandMessage(const QString& trimmedCommand)
{
    return QStringLiteral("Комманда ") + trimmedCommand +
           QStringLiteral(" неверна! Проверьте базу данных");
}

QString statementErrorMessage(const QString& description)
{
    return QStringLiteral("Произошла ошибка :") + description +
           QStringLiteral(" проверьте значение передаваемое функции");
}

} // namespace virn
