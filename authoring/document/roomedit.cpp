#include "roomedit.h"

namespace virn::document {

RoomEdit insertRoomAfter(const QByteArray&, int, bool)
{
    return {{}, {}, true};
}

RoomEdit moveRoom(const QByteArray&, int, int, bool)
{
    return {{}, {}, true};
}

RoomEdit deleteRoom(const QByteArray&, int, bool)
{
    return {{}, {}, true};
}

} // namespace virn::document
