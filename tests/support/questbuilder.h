#pragma once

#include "quest.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace virn::testing {

/// The fields of a room as read, `ID` first, in the table's order (questtable::fieldNames()).
inline std::vector<NullableText> fieldsOf(const Room& room)
{
    std::vector<NullableText> fields;
    for (const NullableText* field : room.fields())
        fields.push_back(*field);
    return fields;
}

/// One room of a test quest; every field a text or null, "non" and empty scripts by default.
struct RoomRow
{
    std::optional<QString> capt = QStringLiteral("Комната");
    std::optional<QString> hist = QStringLiteral("История");
    std::optional<QString> q[4] = {QStringLiteral("non"), QStringLiteral("non"),
                                   QStringLiteral("non"), QStringLiteral("non")};
    std::optional<QString> d[4] = {QString(), QString(), QString(), QString()};
    std::optional<QString> thing = QStringLiteral("non");
    std::optional<QString> dthing = QString();
    std::optional<qint64> id;

    /// Offers choice n with its script.
    RoomRow& choice(int n, const QString& caption, const std::optional<QString>& script)
    {
        q[n - 1] = caption;
        d[n - 1] = script;
        return *this;
    }
};

inline QString sqlValue(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + QString(*value).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

/// The INSERT that fills the table with `rooms` in this order.
inline QString insertRooms(const std::vector<RoomRow>& rooms)
{
    if (rooms.empty())
        return {};
    QStringList values;
    qint64 nextId = 1;
    for (const RoomRow& room : rooms) {
        const qint64 id = room.id.value_or(nextId);
        nextId = id + 1;
        QStringList fields{QString::number(id), sqlValue(room.capt), sqlValue(room.hist)};
        for (const auto& caption : room.q)
            fields << sqlValue(caption);
        for (const auto& script : room.d)
            fields << sqlValue(script);
        fields << sqlValue(room.thing) << sqlValue(room.dthing);
        values << QLatin1Char('(') + fields.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO virn (ID, capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, "
                          "thing, dthing) VALUES ") +
           values.join(QLatin1Char(',')) + QLatin1Char(';');
}

} // namespace virn::testing
