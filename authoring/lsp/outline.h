#pragma once

#include "opendocument.h"
#include "questanalysis.h"

#include <QJsonArray>

namespace virn::lsp {

/// The document's symbols: each room by number and caption, its offered choices below.
QJsonArray documentSymbols(const OpenDocument& document, const QuestAnalysis& analysis);
/// A folding range for each room entry of more than one line.
QJsonArray foldingRanges(const OpenDocument& document, const QuestAnalysis& analysis);

} // namespace virn::lsp
