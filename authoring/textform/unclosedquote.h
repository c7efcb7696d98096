#pragma once

#include <QByteArray>

namespace virn::textform {

/// Where a quoted text of a YAML text opened and where its closing quote stood, lines from 1;
/// `closed` is 0 when the quote never closes.
struct QuoteSpan
{
    int opened = 0;
    int closed = 0;
};

/// The quoted text that most likely lost its closing quote: a text in double or single quotes
/// that opens on one line and runs on past it. A parser that fails on a line (`failedAt` from 1)
/// usually fails where such a text ends, lines below the forgotten quote; it gives the last such
/// text opened above `failedAt` that runs to the line before it or further. With `failedAt` 0
/// (the text read without error), it gives a quote opened as a field's value that never closes.
/// Gives {0, 0} when there is none.
QuoteSpan unclosedQuote(const QByteArray& text, int failedAt);

} // namespace virn::textform
