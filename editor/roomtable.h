#pragma once

#include "runtimeerror.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace virn::editor {

/// A field's value as the file holds it: a text, or null.
using FieldValue = std::optional<QString>;

/// One row as read from the file: its key (`ID`) and its values in the order of the record
/// source's columns, the key column included.
struct StoredRow
{
    qint64 key = 0;
    std::vector<FieldValue> values;
};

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
    /// The row's key, for Update and Remove.
    qint64 key = 0;
    /// The row's values as they were read (every column), for Update and Remove; the write
    /// goes ahead only while the file still holds exactly these.
    const std::vector<FieldValue>* original = nullptr;
    /// Every column's new text (the key column's entry is ignored), for Insert and Update.
    std::vector<QString> values;
};

/// Raised when a row to write is no longer as it was read: another program changed or deleted
/// it. Carries the error 3197 and the index of the change in its batch.
class RowConflict : public RuntimeError
{
public:
    explicit RowConflict(std::size_t change);
    std::size_t change() const noexcept { return m_change; }

private:
    std::size_t m_change;
};

/// The quest table of the file that a connection text names, as the editor reads and writes
/// it. Reading runs the record source once; every write is one transaction that first checks,
/// field by field, that the rows it changes are still as they were read.
class RoomTable
{
public:
    /// Opens the file and runs `recordSource` ("select <fields> from virn"). Makes an empty
    /// quest when the file does not exist; an existing file that is no quest is never touched.
    /// Raises the provider, file format and table errors of the quest file module.
    RoomTable(const QString& connectionString, const QString& recordSource);
    ~RoomTable();
    RoomTable(const RoomTable&) = delete;
    RoomTable& operator=(const RoomTable&) = delete;

    /// The record source's columns, spelled as the table defines them.
    const QStringList& columns() const;
    /// The index of `ID` among the columns.
    int keyColumn() const;
    /// The rows read when the table was opened, in room order; hands them over once.
    std::vector<StoredRow> takeRows();

    /// Writes `changes` in one transaction and returns the keys of the inserted rows in the
    /// order of their changes. Raises RowConflict when a row to update or remove was changed
    /// since it was read, or when a row to update is gone; a row to remove that is gone
    /// already is no conflict. When anything fails nothing at all is written. A file that
    /// another program has locked makes the write wait a few seconds before it fails.
    std::vector<qint64> write(const std::vector<RowChange>& changes);

    /// The values that the file holds now for the row with `key`, or nothing when it is gone.
    std::optional<std::vector<FieldValue>> reread(qint64 key);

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

} // namespace virn::editor
