#pragma once
// Helpers shared by the editor's tests: the messages the editor showed and the rooms that a
// quest file holds, read as another program would.

#include "messagebox.h"
#include "typing.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace virn::testing {

/// Records every message box shown while it lives, instead of showing it.
class MessageLog
{
public:
    MessageLog()
    {
        ui::testing::setMessageHandler(
            [this](const ui::testing::ShownMessage& message) { shown.push_back(message); });
    }
    ~MessageLog() { ui::testing::reset(); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    QStringList texts() const
    {
        QStringList result;
        for (const auto& message : shown)
            result.append(message.text);
        return result;
    }

    std::vector<ui::testing::ShownMessage> shown;
};

using Room = std::map<QString, std::optional<QString>>;

/// Every room of the quest file at `path`, in room order, each field by name.
inline std::vector<Room> roomsInFile(const QString& path)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement all(db, "SELECT * FROM virn ORDER BY rowid");
    std::vector<Room> rooms;
    while (all.executeStep()) {
        Room room;
        for (int i = 0; i < all.getColumnCount(); ++i) {
            const SQLite::Column column = all.getColumn(i);
            room[QString::fromUtf8(all.getColumnName(i))] =
                column.isNull()
                    ? std::nullopt
                    : std::optional<QString>(QString::fromStdString(column.getString()));
        }
        rooms.push_back(std::move(room));
    }
    return rooms;
}

/// The text of one field of room `number` (1-based) in the file; "<null>" for a null.
inline QString fieldInFile(const QString& path, int number, const QString& field)
{
    const auto rooms = roomsInFile(path);
    if (number < 1 || number > static_cast<int>(rooms.size()))
        return QStringLiteral("<no room>");
    return rooms[number - 1].at(field).value_or(QStringLiteral("<null>"));
}

/// SQL that adds rooms titled "Комната 1" ... "Комната n", every other field a short text.
inline QString roomsSql(int count)
{
    QString sql;
    for (int i = 1; i <= count; ++i) {
        sql += QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, "
                              "thing, dthing) VALUES ('Комната %1', 'История %1', 'Вперёд', "
                              "'non', 'non', 'non', '% %2', '', '', '', 'non', '');")
                   .arg(i)
                   .arg(i % count + 1);
    }
    return sql;
}

} // namespace virn::testing
