#pragma once

#include "opendocument.h"
#include "questanalysis.h"

#include <QJsonObject>

namespace virn::lsp {

/// The most room numbers one answer offers; the list is then marked incomplete, and the
/// client asks again as more digits are typed.
constexpr int kMostRoomItems = 20;

/// What completes the text at `offset` in a script: room numbers with their captions after
/// "% " and "end " (in "rand" too), the commands with a line of help at a statement's start;
/// an empty list elsewhere. A CompletionList.
QJsonObject completionAt(const OpenDocument& document, const QuestAnalysis& analysis,
                         qsizetype offset);

} // namespace virn::lsp
