#pragma once

#include "opendocument.h"
#include "questanalysis.h"

#include <QJsonArray>
#include <QJsonObject>

namespace virn::lsp {

/// A position of the protocol as JSON, and back (a missing member counts as 0).
QJsonObject positionJson(Position position);
Position positionFrom(const QJsonValue& json);

/// The range of the protocol for a byte span of the document.
QJsonObject rangeJson(const OpenDocument& document, TextSpan span);
/// A location: the document and the range of `span`.
QJsonObject locationJson(const OpenDocument& document, TextSpan span);

/// The diagnostics of the analysis: every text error, then every finding of the check, each
/// with its range, severity, code and Russian message.
QJsonArray diagnosticsJson(const OpenDocument& document, const QuestAnalysis& analysis);

/// A whole-document change as one text edit: the range of the current text, the new text.
QJsonObject wholeDocumentEdit(const OpenDocument& document, const QByteArray& newText);

} // namespace virn::lsp
