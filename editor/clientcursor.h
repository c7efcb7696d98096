#pragma once

#include "roomtable.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

namespace virn::editor {

/// Which rows an operation affects.
enum class Affect
{
    Current = 1, ///< the current row only
    All = 3,     ///< every row of the cursor
};

/// Why the current row changed, as the move notification tells it.
enum class EventReason
{
    AddNew = 1,
    Move = 10,
    MoveFirst = 12,
    MoveNext = 13,
    MovePrevious = 14,
    MoveLast = 15,
};

/// The client-side static cursor over the record source: every row is read into memory when
/// it opens and the set and order of the rows stay as they were then, apart from the rows
/// that this cursor adds and deletes. Locking is optimistic: a row is written only when it
/// is still as it was read. A row with pending changes is written when the cursor leaves it
/// or on UpdateBatch; a failed write leaves the pending changes and the position as they
/// were, and the operation raises the error.
class ClientCursor : public QObject
{
    Q_OBJECT

public:
    explicit ClientCursor(std::unique_ptr<RoomTable> table, QObject* parent = nullptr);
    ~ClientCursor() override;

    /// Writes any pending change of the current row, then appends an empty row and makes it
    /// the current one. The new row reaches the table with the next write of the cursor.
    void AddNew();
    /// Writes the pending changes of the current row, or of every row, in one transaction.
    /// Raises 3197 when a row was changed by another program since it was read; the row's
    /// stored values are then read again, so that a second UpdateBatch writes over them.
    void UpdateBatch(Affect scope = Affect::All);
    /// Deletes the current row from the table and drops its pending changes; the position
    /// stays on the deleted row until the next move. Raises 3021 without a current row.
    void Delete(Affect scope = Affect::Current);
    void MoveFirst();
    void MoveLast();
    /// Moves to the next row, or behind the last; raises 3021 when already behind it.
    void MoveNext();
    /// Moves to the previous row, or before the first; raises 3021 when already before it.
    void MovePrevious();
    bool Eof() const;
    bool Bof() const;
    /// The 1-based number of the current row, or -1 (not known: an empty cursor or a deleted
    /// current row), -2 (before the first row), -3 (behind the last row).
    int AbsolutePosition() const;
    int RecordCount() const;

    const QStringList& fieldNames() const;
    bool hasCurrentRow() const;
    /// The current row's value of `field`: its pending change, else the value read.
    /// Raises 3021 without a current row and 3265 for a field not in the record source.
    NullableText value(const QString& field) const;
    /// Records `text` as a pending change of `field` in the current row; a text equal to the
    /// value read is no change. Does nothing without a current row.
    void setValue(const QString& field, const QString& text);
    bool hasPendingChanges() const;

signals:
    /// The current row changed.
    void moved(virn::editor::EventReason reason);
    /// The current row's values were read again from the table.
    void currentRowReread();
    /// The file was in the older format and has been turned into our own before the first
    /// write; `backupPath` holds the original.
    void converted(const QString& backupPath);

private:
    struct Row
    {
        qint64 key = 0;
        bool stored = false;
        std::vector<NullableText> original;
        QHash<int, QString> pending;
    };

    int columnIndex(const QString& field) const;
    bool hasChanges(const Row& row) const;
    void flushCurrent();
    void writeRows(const std::vector<int>& rows);
    void reread(int row);
    void prepareWrite();
    void notifyMove(EventReason reason);

    std::unique_ptr<RoomTable> m_table;
    QStringList m_fields;
    int m_keyColumn = 0;
    std::vector<Row> m_rows;
    int m_position = 0; // -1 before the first row, size() behind the last
    bool m_onDeletedRow = false;
};

} // namespace virn::editor
