#pragma once

#include "rowsource.h"
#include "runtimeerror.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace virn {

/// One change of a batch that the editor writes.
struct RowChange
{
    enum class Kind
    {
        Insert,
        Update,
        Remove,
    };
    Kind kind = Kind::Insert;
    /// The row's key (its `rowid`), for Update and Remove.
    qint64 key = 0;
    /// The row's values as they were read (every column), for Update and Remove; the write
    /// goes ahead only while the file still holds exactly these.
    const std::vector<NullableText>* original = nullptr;
    /// Per column, the text to write, or nothing to leave the field as the file holds it, for
    /// Insert and Update; the key column's entry is ignored. Only these fields are written.
    std::vector<std::optional<QString>> values;
};

/// Raised when a row to write is no longer as it was read: another program changed or deleted
/// it. Carries the error 3197, saying which of the two happened, and the index of the change
/// in its batch.
class RowConflict : public RuntimeError
{
public:
    RowConflict(std::size_t change, bool deleted);
    std::size_t change() const noexcept { return m_change; }
    bool deleted() const noexcept { return m_deleted; }

private:
    std::size_t m_change;
    bool m_deleted;
};

/// The quest table of the file that a connection text names, as the editor reads and writes
/// it. A row read is a KeyedRow: its key is the row's own `rowid`, whatever the `ID` field
/// holds, and its values follow the record source's columns, `ID` included. Reading runs the record
/// source once; every write is one transaction that first checks, field by field, that the rows it
/// changes are still as they were read.
class RoomTable
{
public:
    /// Opens the file and reads the fields that `recordSource` ("select <fields> from virn")
    /// names. Makes an empty quest when nothing has the file's name; an existing name (a file
    /// that is no quest, a link to a missing file) is never touched. Raises the provider, file
    /// format and table errors of the quest file module, and 3265 for a field that the table
    /// lacks.
    RoomTable(const QString& connectionString, const QString& recordSource);
    ~RoomTable();
    RoomTable(const RoomTable&) = delete;
    RoomTable& operator=(const RoomTable&) = delete;

    /// The record source's columns, spelled as the table defines them.
    const QStringList& columns() const;
    /// The index of `ID` among the columns.
    int keyColumn() const;
    /// The rows read when the table was opened, in room order; hands them over once.
    std::vector<KeyedRow> takeRows();

    /// Writes `changes` in one transaction and returns the inserted rows as the file holds them,
    /// in the order of their changes. A row is named by its `rowid`, so that rows sharing an
    /// `ID` value are told apart. Raises RowConflict when a row to update or remove was changed
    /// since it was read, or when a row to update is gone; a row to remove that is gone
    /// already is no conflict. When anything fails nothing at all is written. A file that
    /// another program has locked makes the write wait a few seconds before it fails.
    std::vector<KeyedRow> write(const std::vector<RowChange>& changes);

    /// The values that the file holds now for the row with `key`, or nothing when it is gone.
    std::optional<std::vector<NullableText>> reread(qint64 key);

    /// True while the table is read from a file in the older Access format, which the editor
    /// reads but does not write.
    bool isOlderFormat() const;

    struct Conversion
    {
        /// Where the original file was kept; empty when another program had converted it.
        QString backupPath;
        /// The keys of the converted file's rows, in room order.
        std::vector<qint64> keys;
    };
    /// Turns a file in the older format into a quest file of our own format (keeping the
    /// original beside it) and opens that for writing.
    Conversion convertToOwnFormat();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace virn
