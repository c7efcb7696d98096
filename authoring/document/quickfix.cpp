#include "quickfix.h"

#include "questtable.h"

namespace virn::document {

std::optional<TextEdit> quickFix(const ReadText& read, const PlacedFinding& placed)
{
    const authoring::Finding& finding = placed.finding;
    // A caption that differs from «non» in case or spaces only: it was meant as «non».
    if (finding.code != authoring::findingCode(authoring::FindingKind::NearMissOfNon))
        return std::nullopt;
    if (finding.room < 1 || finding.room > static_cast<int>(read.places.size()))
        return std::nullopt;
    const int field = textform::fieldIndex(finding.field);
    if (field < 0)
        return std::nullopt;
    const textform::FieldPlace& place =
        read.places[static_cast<size_t>(finding.room) - 1].fields[static_cast<size_t>(field)];
    if (!place.present || place.value.size() == 0)
        return std::nullopt;
    return TextEdit{place.value, questtable::kNoChoice.toUtf8()};
}

} // namespace virn::document
