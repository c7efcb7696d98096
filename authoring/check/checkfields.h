#pragma once

#include "finding.h"
#include "quest.h"

#include <vector>

namespace virn::authoring {

/// A finding of `kind` about room `room`, at its field `field` (or none).
Finding roomFinding(const Room& room, FindingKind kind, const QString& field, const QString& text,
                    const QString& message);

/// Adds the findings of a room's own fields: a null that the display reads as text, a caption
/// that is nearly but not exactly the marker "non".
void checkFields(const Room& room, std::vector<Finding>& findings);

} // namespace virn::authoring
