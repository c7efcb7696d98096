#pragma once

#include "opendocument.h"
#include "questanalysis.h"

#include <QJsonArray>

namespace virn::lsp {

/// After each room reference in the bytes [from, to), the caption of the room it names
/// («→ Крыльцо»), or of rooms 1 and 2 after "rndm". InlayHint[].
QJsonArray inlayHints(const OpenDocument& document, const QuestAnalysis& analysis, TextSpan range);

} // namespace virn::lsp
