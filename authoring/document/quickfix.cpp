#include "quickfix.h"

namespace virn::document {

std::optional<TextEdit> quickFix(const ReadText&, const PlacedFinding&)
{
    return std::nullopt;
}

} // namespace virn::document
