#pragma once

#include "quest.h"

#include <QString>

namespace virn::authoring {

/// The rooms list: number, `ID`, title, the offered choices with where they lead, the secret
/// action and the endings marked.
QString roomList(const Quest& quest);

} // namespace virn::authoring
