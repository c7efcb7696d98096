#include "playtestview.h"

namespace virn::playtest {

QString PlaytestView::signature(int room, const QString& thing) const
{
    QString s = QString::number(room) + QChar(1) + title + QChar(1) + action + QChar(1) + thing;
    for (size_t i = 0; i < 4; ++i)
        s += QChar(1) + captions[i] + (shown[i] ? QChar('+') : QChar('-'));
    return s + (actionVisible ? QChar('+') : QChar('-')) + (goEnabled ? QChar('+') : QChar('-'));
}

} // namespace virn::playtest
