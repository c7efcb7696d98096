#pragma once

#include <QString>

namespace virn::authoring {

/// A number of rooms in words, the noun in the form Russian gives it after that number:
/// «1 комната», «3 комнаты», «15 комнат», «21 комната».
QString roomCountText(int count);

} // namespace virn::authoring
