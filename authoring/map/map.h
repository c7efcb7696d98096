#pragma once

#include "finding.h"
#include "quest.h"
#include "roomgraph.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace virn::authoring {

/// The layout engine for a quest of `roomCount` rooms: "dot" draws the levels of a small quest
/// readably; "sfdp" still finishes on the largest.
QString layoutEngine(int roomCount);

/// The map as DOT text, not laid out: rooms as boxes "N. title" (the `ID` and the check's
/// errors in the tooltip), one arrow per way on, styled by its kind.
QByteArray mapDot(const Quest& quest, const RoomGraph& graph, const std::vector<Finding>& findings);

/// The map laid out by `layoutEngine` and drawn as SVG. Raises std::runtime_error when the
/// graph library fails.
QByteArray mapSvg(const Quest& quest, const RoomGraph& graph, const std::vector<Finding>& findings);

} // namespace virn::authoring
