#pragma once

#include "quest.h"
#include "runtimeerror.h"
#include "textplaces.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The text form of a quest: YAML, one room after another in room order, each field on its own
// line under its table name, long texts as block text. Reading a text back gives exactly the
// table it was written from.
namespace virn::textform {

/// A damaged text: where (line from 1, 0 when unknown) and what, in Russian.
class TextError : public std::exception
{
public:
    TextError(int line, QString message);
    int line() const noexcept { return m_line; }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_line;
    QString m_message;
    std::string m_what;
};

/// Reads every room of the quest file at `path`, of either format, in room order, stories
/// whole (readQuest). A file in the older Access format gives its rooms the IDs 1..N, as its
/// conversion does. Raises the run-time errors the player raises for a file it cannot read.
Quest readQuestFile(const QString& path);

/// The quest a text form holds, each room's `ID` its key, as readText reads it; raises
/// TextError for the first damage of the text.
Quest fromText(const QByteArray& text);

} // namespace virn::textform
