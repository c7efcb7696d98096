/*
 * Turns nullable field values into text: asText rejects a null, and appendTo treats it as empty.
 */
#include "nullabletext.h"

#include "runtimeerror.h"

namespace virn {

QString asText(const NullableText& value)
{
    if (!value)
        throw err::invalidUseOfNull();
    return *value;
}

QString appendTo(const QString& text, const NullableText& value)
{
    return value ? text + *value : text;
}

} // namespace virn
