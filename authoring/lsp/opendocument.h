#pragma once

#include "lineindex.h"

#include <QByteArray>
#include <QString>

namespace virn::lsp {

/// A document that the client opened: its text as UTF-8 and where its lines start. The
/// protocol's positions are converted here; all else works on byte offsets.
class OpenDocument
{
public:
    OpenDocument() = default;
    OpenDocument(QString uri, QByteArray text, int version);

    const QString& uri() const { return m_uri; }
    const QByteArray& text() const { return m_text; }
    const LineIndex& lines() const { return m_lines; }
    int version() const { return m_version; }
    void setVersion(int version) { m_version = version; }

    /// Replaces the text between two positions with `inserted` (an incremental change).
    /// Returns the byte offsets [from, to) that were replaced.
    std::pair<qsizetype, qsizetype> replace(Position from, Position to, const QByteArray& inserted);
    /// Replaces the whole text (a full change).
    void setText(QByteArray text);

    qsizetype offsetOf(Position position) const { return m_lines.offsetOf(m_text, position); }
    Position positionOf(qsizetype offset) const { return m_lines.positionOf(m_text, offset); }

private:
    QString m_uri;
    QByteArray m_text;
    LineIndex m_lines;
    int m_version = 0;
};

} // namespace virn::lsp
