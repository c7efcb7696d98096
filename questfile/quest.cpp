#include "quest.h"

#include "questtable.h"

namespace virn {

bool Room::offers(int n) const
{
    const NullableText& caption = captions.at(static_cast<size_t>(n - 1));
    return caption && *caption != questtable::kNoChoice;
}

QString Room::idText() const
{
    return id ? *id : QStringLiteral("пусто");
}

QString Room::title() const
{
    return capt.value_or(QString());
}

} // namespace virn
