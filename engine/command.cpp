#include "command.h"

namespace virn {

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

Command commandOf(const QString& trimmedCommand)
{
    const QString command = trimmedCommand.toLower();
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
