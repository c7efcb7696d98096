#include "placedfinding.h"

namespace virn::document {

std::vector<PlacedFinding> placeFindings(const ReadText&,
                                         const std::vector<authoring::Finding>& findings)
{
    std::vector<PlacedFinding> placed;
    for (const authoring::Finding& f : findings)
        placed.push_back({f, TextSpan{}});
    return placed;
}

LineColumn lineColumn(const QByteArray&, qsizetype)
{
    return {};
}

} // namespace virn::document
