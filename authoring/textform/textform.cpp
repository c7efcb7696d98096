/*
 * Turns a quest file or a text form into a Quest. readQuestFile reads every room of a stored quest
 * and renumbers the IDs of a file that is not SQLite. fromText runs the reader that never throws
 * and raises only the first of its errors.
 */
#include "textform.h"

#include "questreading.h"
#include "questtable.h"
#include "textformreader.h"

#include <QFileInfo>

#include <utility>

namespace virn::textform {

// The what() text is built once here as "line: message", so the pointer what() returns stays valid
// for the object's whole life.
TextError::TextError(int line, QString message)
    : m_line(line), m_message(std::move(message)),
      m_what(QStringLiteral("%1: %2").arg(line).arg(m_message).toStdString())
{}

Quest readQuestFile(const QString& path)
{
    Quest quest = readQuest(path, Stories::Whole);
    // The store gives an Access file's own `ID`s; its conversion numbers the rooms anew.
    if (questtable::detectFormat(QFileInfo(path).absoluteFilePath()) !=
        questtable::FileFormat::Sqlite) {
        // Each room's ID becomes its number as text, so rooms numbered 1, 2, 3 get the IDs "1",
        // "2", "3".
        for (Room& room : quest.rooms)
            room.id = QString::number(room.number);
    }
    return quest;
}

Quest fromText(const QByteArray& text)
{
    ReadText read = readText(text);
    // Any one error makes the whole text fail, even when most rooms have read.
    if (!read.errors.empty())
        throw TextError(read.errors.front().line, read.errors.front().message);
    return std::move(read.quest);
}

} // namespace virn::textform
