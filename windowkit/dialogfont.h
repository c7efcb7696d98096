#pragma once

#include <QFont>

namespace virn::ui {

/// The standard dialog font, or "MS Sans Serif" of the given size: that face where it is
/// installed, else a sans-serif substitute with Cyrillic letters.
QFont dialogFont();
QFont msSansSerif(qreal pointSize, bool bold = false);

} // namespace virn::ui
