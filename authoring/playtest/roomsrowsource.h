#pragma once

#include "quest.h"
#include "rowsource.h"

#include <memory>

namespace virn::authoring {

/// The rows of the table `virn` of a quest held in memory, as the store of its file gives
/// them: the engine plays it without reading the file at each step. Its keys are the room
/// numbers; the fields are those of a room (ID, capt, hist, q1 to q4, d1 to d4, thing, dthing),
/// named case-insensitively. The story is what the quest holds: it may have been read for its
/// null alone.
class RoomsRowSource : public RowSource
{
public:
    explicit RoomsRowSource(std::shared_ptr<const Quest> quest);

    std::vector<qint64> rowKeys() override;
    NullableText field(qint64 key, const QString& name) override;
    std::vector<NullableText> row(qint64 key, const QStringList& names) override;
    std::vector<KeyedRow> allRows(const QStringList& names) override;

private:
    const Room& roomOf(qint64 key) const;

    std::shared_ptr<const Quest> m_quest;
};

} // namespace virn::authoring
