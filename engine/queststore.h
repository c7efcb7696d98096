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
    /// Opens the file at `path` with `provider` as Open opens the data source of a connection
    /// text, with the same checks and cursor; for the tools, which name a file rather than a
    /// connection. The row opener takes no part.
    void openFile(const QString& provider, const QString& path);
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void Move(qint32 n);
    NullableText FieldValue(const QString& name);
    /// The named fields of the current room, read from the file in one read.
    std::vector<NullableText> FieldValues(const QStringList& names);
    /// The index of the current room from 0: -1 at BOF, the number of rooms at EOF.
    qint64 position() const;
    /// Closes the cursor, then the connection.
    void Close();

    bool isOpen() const { return m_recordset != nullptr; }

    /// The rows that Open gives the cursor for a connection text, instead of the table of the
    /// file it names; for a tool that holds the quest in memory. It raises what Open would.
    using RowOpener = std::function<std::unique_ptr<RowSource>(const QString& connectionString)>;
    void setRowOpener(RowOpener opener) { m_rowOpener = std::move(opener); }

private:
    Recordset& cursor() const;
    /// A new connection, opened by `openConnection`, and the cursor over its table `virn`.
    void openCursor(const std::function<void(Connection&)>& openConnection);

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Recordset> m_recordset;
    RowOpener m_rowOpener;
};

} // namespace virn
