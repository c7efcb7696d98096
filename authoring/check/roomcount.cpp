/*
 * Picks the Russian noun form for a room count from its last two digits.
 */
#include "roomcount.h"

namespace virn::authoring {

QString roomCountText(int count)
{
    const int tens = count % 100;
    const int ones = count % 10;
    QString word = QStringLiteral("комнат");
    // E.g. 112 has tens 12 and ones 2, so neither test holds and it stays «комнат».
    if (ones == 1 && tens != 11)
        word = QStringLiteral("комната");
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = QStringLiteral("комнаты");
    return QStringLiteral("%1 %2").arg(count).arg(word);
}

} // namespace virn::authoring
