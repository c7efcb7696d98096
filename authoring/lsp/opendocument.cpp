/*
 * Keeps a document's UTF-8 text and its line index in step, whether the text is edited in a range
 * or replaced whole.
 */
#include "opendocument.h"

#include <algorithm>

namespace virn::lsp {

OpenDocument::OpenDocument(QString uri, QByteArray text, int version)
    : m_uri(std::move(uri)), m_text(std::move(text)), m_lines(m_text), m_version(version)
{}

std::pair<qsizetype, qsizetype> OpenDocument::replace(Position from, Position to,
                                                      const QByteArray& inserted)
{
    // Both offsets are resolved against the text before the edit, so they must be taken before
    // either the text or the index changes.
    qsizetype start = offsetOf(from);
    qsizetype end = offsetOf(to);
    // A range given backwards is taken as the same range forwards.
    if (end < start)
        std::swap(start, end);
    m_text.replace(start, end - start, inserted);
    m_lines.replace(start, end, inserted);
    return {start, end};
}

void OpenDocument::setText(QByteArray text)
{
    m_text = std::move(text);
    // A full change rebuilds the index from the new text instead of patching it.
    m_lines = LineIndex(m_text);
}

} // namespace virn::lsp
