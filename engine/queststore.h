#pragma once

#include "connection.h"
#include "recordset.h"

#include <functional>
#include <memory>

namespace virn {

/// The player's read-only cursor over the table `virn`: one connection and one keyset cursor,
/// both made anew by every Open. No operation catches an error: every failure is raised as a
/// run-time error.
class QuestStore
{
public:
    /// The two connection texts the player tries, in this order.
    static const QString kConnection40;
    static const QString kConnection351;

    /// Opens the file of `connectionString` and the cursor "select * from virn"; the cursor
    /// then stands on room 1, or at BOF and EOF when the table is empty.
    void Open(const QString& connectionString);
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void Move(qint32 n);
    NullableText FieldValue(const QString& name);
    /// The named fields of the current room, read from the file in one read.
    std::vector<NullableText> FieldValues(const QStringList& names);
    /// Closes the cursor, then the connection.
    void Close();

    bool isOpen() const { return m_recordset != nullptr; }

    /// The rows that Open gives the cursor for a connection text, instead of the table of the
    /// file it names; for a tool that holds the quest in memory. It raises what Open would.
    using RowOpener = std::function<std::unique_ptr<RowSource>(const QString& connectionString)>;
    void setRowOpener(RowOpener opener) { m_rowOpener = std::move(opener); }

private:
    Recordset& cursor() const;

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Recordset> m_recordset;
    RowOpener m_rowOpener;
};

} // namespace virn
