#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace virn::textform {

/// Where a scalar of a YAML text stands and where each character of its decoded text came
/// from: its quotes, escapes, folded line breaks and block indentation undone.
struct ScalarSource
{
    qsizetype begin = 0; ///< the scalar's first byte: its tag, quote or block indicator
    qsizetype end = 0;   ///< just behind its last byte as written
    QString decoded;     ///< the text as this scan decodes it (the YAML reader's should match)
    std::vector<qsizetype> from; ///< for each UTF-16 unit of `decoded`, its first source byte
    std::vector<qsizetype> to;   ///< and just behind its last source byte
    qsizetype contentEnd = 0;    ///< where a text that ends here stands (an empty one included)

    /// The source of decoded units [first, last): the bytes they were read from, or an empty
    /// span where they would be when there are none.
    std::pair<qsizetype, qsizetype> sourceOf(qsizetype first, qsizetype last) const;
};

/// Scans the scalar that starts at byte `start` of `text` (a value, a key when `key`), in a
/// block mapping whose keys stand at `parentColumn`, or in a flow collection when `flow`.
ScalarSource scanScalar(const QByteArray& text, qsizetype start, qsizetype parentColumn, bool key,
                        bool flow);

} // namespace virn::textform
