#pragma once

#include "partreading.h"
#include "placedfinding.h"
#include "quest.h"
#include "roomgraph.h"
#include "textformreader.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace virn::lsp {

using textform::TextSpan;

/// What the server knows of a document's text (which it does not keep): the rooms as read with
/// their places, each room's part of the check, the room graph, and every finding and text error at
/// its place. It is a function of the text alone: update() after a change re-reads only the room
/// entries that the change touched and checks only those rooms again (all rooms when their number
/// changed), then redoes the quest-wide part; the result equals a whole reading and check.
class QuestAnalysis
{
public:
    /// A text of at least two parts of `roomsPerPart` room entries is read in parts at once.
    explicit QuestAnalysis(size_t roomsPerPart = kRoomsPerPart);
    ~QuestAnalysis();
    QuestAnalysis(const QuestAnalysis&) = delete;
    QuestAnalysis& operator=(const QuestAnalysis&) = delete;

    /// Reads and checks the whole text.
    void reset(const QByteArray& text);
    /// Follows a change of the text: the bytes [from, to) of the previous text became
    /// `insertedSize` bytes of `text`.
    void update(const QByteArray& text, qsizetype from, qsizetype to, qsizetype insertedSize);

    const textform::ReadText& read() const { return m_read; }
    const Quest& quest() const { return m_read.quest; }
    const authoring::RoomGraph& graph() const { return m_graph; }
    /// Every finding of the check, at its place.
    const std::vector<document::PlacedFinding>& findings() const { return m_placed; }
    /// Every error of the text form, at its place.
    const std::vector<textform::TextIssue>& errors() const { return m_read.errors; }

    /// The room (from 1) whose entry holds `offset`, 0 for none.
    int roomAt(qsizetype offset) const;
    /// The findings of room `number` (from 1).
    std::vector<const document::PlacedFinding*> findingsOf(int number) const;

private:
    void readAll(const QByteArray& text);
    void checkAll();
    void complete();

    size_t m_roomsPerPart;
    std::vector<TextSpan> m_entries;
    textform::ReadText m_read;
    std::vector<std::shared_ptr<const TextStore>> m_roomTexts; // what each room's texts use
    std::vector<authoring::RoomPart> m_parts;
    authoring::RoomChecker m_checker;
    authoring::RoomGraph m_graph;
    std::vector<document::PlacedFinding> m_placed;
};

} // namespace virn::lsp
