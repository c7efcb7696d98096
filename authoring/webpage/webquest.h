#pragma once

#include "quest.h"

#include <QByteArray>
#include <QString>

namespace virn::authoring {

/// The quest as the web runtime reads it, compact JSON in UTF-8:
///   {"v":1,"start":S,"rooms":[[ID,capt,hist,q1,q2,q3,q4,d1,d2,d3,d4,thing,dthing],...]}
/// with the rooms in room order, each after the first on a line of its own (so that a reader
/// may parse the rooms in pieces, a line break standing nowhere else), every field a JSON string
/// holding its text exactly (CR, LF, lone surrogates and all) or null. Every "<" and the line and
/// paragraph separators U+2028 and U+2029 are written as \u escapes, so the text may stand
/// unchanged inside an HTML <script type="application/json"> element.
QByteArray webQuestJson(const Quest& quest, int startRoom);

/// What the page shows first, before it reads the whole quest, escaped as webQuestJson:
///   {"v":1,"start":S,"name":NAME,"count":ROOMS,"room":[fields of room S] or null}
/// the room being null in a quest without rooms.
QByteArray webStartJson(const Quest& quest, int startRoom, const QString& name);

/// Appends the text as a JSON string, or null, escaped as webQuestJson escapes it.
void appendJsonText(QByteArray& out, const NullableText& value);

/// Every room of the quest file at `path` with all its texts, stories too: readQuest with
/// Stories::Whole. Raises the run-time errors that readQuest raises.
Quest readWholeQuest(const QString& path);

} // namespace virn::authoring
