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

std::array<const NullableText*, 13> Room::fields() const
{
    return {&id,          &capt,        &hist,       &captions[0], &captions[1],
            &captions[2], &captions[3], &scripts[0], &scripts[1],  &scripts[2],
            &scripts[3],  &thing,       &dthing};
}

} // namespace virn
