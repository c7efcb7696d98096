/*
 * Keeps every row of the record source in memory, each with the values read from the table and a
 * map of pending edits by column, and moves a position over that list. Moves and AddNew first
 * write the current row's pending edits through flushCurrent, while UpdateBatch and Delete write
 * through the table in one call each. Before any write, prepareWrite may turn the file into the
 * cursor's own format and renumber the keys of stored rows. When the table reports a changed row,
 * reread refreshes that row's values and the error goes on to the caller with the pending edits
 * kept.
 */
#include "clientcursor.h"

#include <algorithm>

namespace virn::editor {

ClientCursor::ClientCursor(std::unique_ptr<RoomTable> table, QObject* parent)
    : QObject(parent), m_table(std::move(table)), m_fields(m_table->columns()),
      m_keyColumn(m_table->keyColumn())
{
    // The rows come out of the table once, and from here on the cursor alone holds them, each
    // stored with no pending edits. The position starts at 0, so a non-empty cursor opens on its
    // first row.
    std::vector<KeyedRow> stored = m_table->takeRows();
    // The extra room lets the first few AddNew calls append without the vector moving its rows.
    m_rows.reserve(stored.size() + 16);
    for (KeyedRow& row : stored)
        m_rows.push_back(Row{row.key, true, std::move(row.values), {}});
}

ClientCursor::~ClientCursor() = default;

void ClientCursor::AddNew()
{
    // If this write throws, no row is appended and the position stays where it was.
    flushCurrent();
    // A default Row is not stored, so it counts as changed even with no edit, and the next write
    // inserts it with every field as empty text.
    m_rows.push_back(Row{});
    m_position = RecordCount() - 1;
    m_onDeletedRow = false;
    notifyMove(EventReason::AddNew);
}

void ClientCursor::UpdateBatch(Affect scope)
{
    // Indexes are gathered in row order and written in a single call; nothing is written when no
    // row has changes.
    std::vector<int> rows;
    if (scope == Affect::Current) {
        if (hasCurrentRow() && hasChanges(m_rows[m_position]))
            rows.push_back(m_position);
    } else {
        for (int i = 0; i < RecordCount(); ++i) {
            if (hasChanges(m_rows[i]))
                rows.push_back(i);
        }
    }
    if (!rows.empty())
        writeRows(rows);
}

void ClientCursor::Delete(Affect scope)
{
    if (scope != Affect::Current)
        throw err::invalidArgument();
    if (!hasCurrentRow())
        throw err::noCurrentRecord();
    // A row that never reached the table is only dropped from memory.
    if (m_rows[m_position].stored) {
        // This must run before the key is read, because a conversion gives stored rows new keys.
        prepareWrite();
        const Row& row = m_rows[m_position];
        RowChange change;
        change.kind = RowChange::Kind::Remove;
        change.key = row.key;
        change.original = &row.original;
        try {
            m_table->write({change});
        } catch (const RowConflict&) {
            // On a conflict the row is not erased: its values are read again and the error goes
            // on.
            reread(m_position);
            throw;
        }
    }
    // The following row now sits at m_position, or m_position equals the row count when the last
    // row went. For rows A, B, C with B deleted, the position points at C.
    m_rows.erase(m_rows.begin() + m_position);
    m_onDeletedRow = true;
}

void ClientCursor::MoveFirst()
{
    flushCurrent();
    m_onDeletedRow = false;
    m_position = 0;
    notifyMove(EventReason::MoveFirst);
}

void ClientCursor::MoveLast()
{
    flushCurrent();
    m_onDeletedRow = false;
    // On an empty cursor this keeps 0 rather than -1.
    m_position = std::max(RecordCount() - 1, 0);
    notifyMove(EventReason::MoveLast);
}

void ClientCursor::MoveNext()
{
    // From a deleted row, the row that followed it has moved up into its place.
    if (m_onDeletedRow) {
        m_onDeletedRow = false;
    } else {
        if (Eof())
            throw err::noCurrentRecord();
        flushCurrent();
        ++m_position;
    }
    notifyMove(EventReason::MoveNext);
}

void ClientCursor::MovePrevious()
{
    if (m_onDeletedRow) {
        m_onDeletedRow = false;
    } else {
        if (Bof())
            throw err::noCurrentRecord();
        flushCurrent();
    }
    // From a deleted row this lands on the row before it: with A, B, C and B deleted, position 1
    // (C) becomes 0 (A). From the first row it goes to -1, before the first.
    --m_position;
    notifyMove(EventReason::MovePrevious);
}

bool ClientCursor::Eof() const
{
    // While on a deleted row the cursor reports neither end unless no rows are left.
    return m_rows.empty() || (!m_onDeletedRow && m_position >= RecordCount());
}

bool ClientCursor::Bof() const
{
    return m_rows.empty() || (!m_onDeletedRow && m_position < 0);
}

int ClientCursor::AbsolutePosition() const
{
    if (m_rows.empty() || m_onDeletedRow)
        return -1;
    if (m_position < 0)
        return -2;
    if (m_position >= RecordCount())
        return -3;
    return m_position + 1;
}

int ClientCursor::RecordCount() const
{
    return static_cast<int>(m_rows.size());
}

const QStringList& ClientCursor::fieldNames() const
{
    return m_fields;
}

bool ClientCursor::hasCurrentRow() const
{
    return !m_onDeletedRow && m_position >= 0 && m_position < RecordCount();
}

NullableText ClientCursor::value(const QString& field) const
{
    // The field is checked before the row, so an unknown field raises its error even with no
    // current row.
    const int column = columnIndex(field);
    if (!hasCurrentRow())
        throw err::noCurrentRecord();
    const Row& row = m_rows[m_position];
    const auto pending = row.pending.constFind(column);
    if (pending != row.pending.cend())
        return *pending;
    // A new row with no pending edit for this field has nothing read, so it gives null.
    if (!row.stored)
        return std::nullopt;
    return row.original[column];
}

void ClientCursor::setValue(const QString& field, const QString& text)
{
    const int column = columnIndex(field);
    // The key column is refused even when there is no current row.
    if (column == m_keyColumn)
        throw err::fieldNotUpdatable(m_fields[column]);
    if (!hasCurrentRow())
        return;
    Row& row = m_rows[m_position];
    // A null read value compares as empty text, so typing back what was read, or empty text over a
    // null, drops the edit and the row can stop counting as changed. A row not yet stored keeps
    // every text.
    if (row.stored && text == row.original[column].value_or(QString()))
        row.pending.remove(column);
    else
        row.pending.insert(column, text);
}

bool ClientCursor::hasPendingChanges() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [this](const Row& row) { return hasChanges(row); });
}

int ClientCursor::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // The first name that matches regardless of case wins.
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw err::itemNotFound();
}

bool ClientCursor::hasChanges(const Row& row) const
{
    // A row not yet in the table always needs writing.
    return !row.stored || !row.pending.isEmpty();
}

void ClientCursor::flushCurrent()
{
    if (hasCurrentRow() && hasChanges(m_rows[m_position]))
        writeRows({m_position});
}

void ClientCursor::writeRows(const std::vector<int>& rows)
{
    // This runs before any key is copied into a change, since a conversion renumbers the keys.
    prepareWrite();
    const int columns = static_cast<int>(m_fields.size());
    std::vector<RowChange> changes;
    changes.reserve(rows.size());
    for (int index : rows) {
        const Row& row = m_rows[index];
        RowChange change;
        change.kind = row.stored ? RowChange::Kind::Update : RowChange::Kind::Insert;
        change.key = row.key;
        change.original = &row.original;
        // Only what the author changed is written, and a null as an empty text: the player
        // cannot read a null where it expects text. Every other field stays as the file holds
        // it, byte for byte.
        change.values.resize(columns);
        for (int column = 0; column < columns; ++column) {
            // The key never goes into the values written; the change carries it in its key.
            if (column == m_keyColumn)
                continue;
            const auto pending = row.pending.constFind(column);
            if (pending != row.pending.cend())
                change.values[column] = *pending;
            else if (!row.stored || !row.original[column])
                change.values[column] = QString();
        }
        changes.push_back(std::move(change));
    }
    std::vector<KeyedRow> inserted;
    try {
        inserted = m_table->write(changes);
    } catch (const RowConflict& conflict) {
        // conflict.change() indexes the list of changes, which runs parallel to rows, so rows.at
        // maps it back to the cursor's row; that row is reread and every row's pending edits stay
        // for another try.
        reread(rows.at(conflict.change()));
        throw;
    }
    // Rows that were inserted take the returned rows in turn, one for each unstored row in the
    // order of the changes, giving them their key and the values as stored.
    auto next = inserted.begin();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = m_rows[rows[i]];
        if (!row.stored) {
            row.key = next->key;
            row.original = std::move(next->values);
            row.stored = true;
            ++next;
        } else {
            // A stored row's read values take what was just written, so the next optimistic check
            // compares against the file as it now is.
            for (int column = 0; column < columns; ++column) {
                if (changes[i].values[column])
                    row.original[column] = changes[i].values[column];
            }
        }
        row.pending.clear();
    }
}

void ClientCursor::reread(int index)
{
    Row& row = m_rows[index];
    std::optional<std::vector<NullableText>> now;
    try {
        now = m_table->reread(row.key);
    } catch (const RuntimeError&) {
        return; // the conflict is what gets reported; the row stays as it was
    }
    // A row still in the table takes its current values; its pending edits stay and will be
    // written over them.
    if (now) {
        row.original = std::move(*now);
    } else if (!row.pending.isEmpty()) {
        // The row is gone from the table: it becomes a new row holding everything it shows,
        // so that the next write adds it again rather than losing the author's text.
        for (int column = 0; column < static_cast<int>(m_fields.size()); ++column) {
            if (column != m_keyColumn && !row.pending.contains(column))
                row.pending.insert(column, row.original[column].value_or(QString()));
        }
        // Not stored and with key 0, the row goes to the table as an insert on the next write.
        row.original.clear();
        row.stored = false;
        row.key = 0;
    }
    // Only a reread of the current row is announced, since only its values are on show.
    if (index == m_position && hasCurrentRow())
        emit currentRowReread();
}

void ClientCursor::prepareWrite()
{
    if (!m_table->isOlderFormat())
        return;
    const RoomTable::Conversion conversion = m_table->convertToOwnFormat();
    // The converted file holds the same rows in the same order; a row it lacks gets a key
    // that matches nothing, so that a write to it fails as a changed row does.
    auto key = conversion.keys.begin();
    // Keys are handed to stored rows in list order, and rows not yet stored have no key to
    // renumber. With three stored rows and two keys, the third gets -1.
    for (Row& row : m_rows) {
        if (!row.stored)
            continue;
        row.key = key != conversion.keys.end() ? *key++ : -1;
        // The key column's text follows the new key, so value() returns it.
        row.original[m_keyColumn] = QString::number(row.key);
    }
    // The notice goes out only when the conversion names a backup path.
    if (!conversion.backupPath.isEmpty())
        emit converted(conversion.backupPath);
}

void ClientCursor::notifyMove(EventReason reason)
{
    emit moved(reason);
}

} // namespace virn::editor
