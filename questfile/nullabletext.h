#pragma once

#include <QString>

#include <optional>

namespace virn {

/// A field's value as the store hands it over: a text, or null (std::nullopt).
using NullableText = std::optional<QString>;

/// The value read as text; raises 94 (invalid use of null) on a null.
QString asText(const NullableText& value);

/// `text` with the value appended; a null counts as the empty text.
QString appendTo(const QString& text, const NullableText& value);

} // namespace virn
