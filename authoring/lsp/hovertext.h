#pragma once

#include "questanalysis.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace virn::lsp {

/// What hovering at `offset` tells, as plain text, and the span it is about: on a room
/// reference the rooms it leads to (number, caption, the start of the story, their findings);
/// on a room's "- ID" line how many statements lead there and whether it can be reached.
struct Hover
{
    QString text;
    TextSpan span;
};

std::optional<Hover> hoverAt(const QByteArray& text, const QuestAnalysis& analysis,
                             qsizetype offset);

} // namespace virn::lsp
