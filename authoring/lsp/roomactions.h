#pragma once

#include "opendocument.h"
#include "questanalysis.h"

#include <QJsonArray>

namespace virn::lsp {

/// The commands that the code actions run, each with the document's address and the room.
inline const QString kInsertRoomCommand = QStringLiteral("virn.insertRoomAfter");
inline const QString kMoveRoomCommand = QStringLiteral("virn.moveRoom");
inline const QString kDeleteRoomCommand = QStringLiteral("virn.deleteRoom");
/// Plays from a room in the live preview: arguments the room's number, then the document.
inline const QString kPlayFromRoomCommand = QStringLiteral("virn.playFromRoom");

/// The code actions for the bytes [from, to): the quick fixes of the findings there, then for
/// the room at `from` «Вставить комнату после N», «Переместить комнату N…», «Удалить комнату
/// N» and «Играть с этой комнаты». CodeAction[].
QJsonArray codeActions(const OpenDocument& document, const QuestAnalysis& analysis, TextSpan range);

} // namespace virn::lsp
