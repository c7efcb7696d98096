#pragma once

#include "textformreader.h"

#include <QByteArray>

#include <vector>

namespace virn::testing {

/// A text written with its expected places marked: each ⟦ opens a place and the next ⟧ closes
/// it; the marks are taken out, the places kept in the order they open.
struct MarkedText
{
    QByteArray text;
    std::vector<textform::TextSpan> spans;
};

inline MarkedText marked(const char* source)
{
    static const QByteArray open = "\xe2\x9f\xa6";  // ⟦
    static const QByteArray close = "\xe2\x9f\xa7"; // ⟧
    MarkedText out;
    const QByteArray in(source);
    std::vector<size_t> openSpans;
    for (qsizetype i = 0; i < in.size();) {
        if (in.mid(i, 3) == open) {
            openSpans.push_back(out.spans.size());
            out.spans.push_back({out.text.size(), out.text.size()});
            i += 3;
        } else if (in.mid(i, 3) == close) {
            out.spans[openSpans.back()].end = out.text.size();
            openSpans.pop_back();
            i += 3;
        } else {
            out.text += in[i++];
        }
    }
    return out;
}

} // namespace virn::testing
