#pragma once

#include "unclosedquote.h"

#include <QString>

#include <string>

namespace virn::textform {

/// The YAML parser's message in Russian, for an author.
QString translateParserMessage(const std::string& message);

/// What to say where a text in quotes whose closing quote was forgotten breaks the parse at
/// line `failedLine` with `failure`.
QString unclosedQuoteMessage(const QuoteSpan& quote, int failedLine, const QString& failure);

} // namespace virn::textform
