#pragma once

#include "placedfinding.h"

#include <QByteArray>

#include <optional>

namespace virn::document {

/// One replacement in the text: the bytes of `span` become `newText`.
struct TextEdit
{
    TextSpan span;
    QByteArray newText;
};

/// The fix of a finding that has one right fix (a caption «Non» meant as «non»), if it has one.
std::optional<TextEdit> quickFix(const ReadText& read, const PlacedFinding& placed);

} // namespace virn::document
