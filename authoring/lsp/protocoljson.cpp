/*
 * Converts between the protocol's JSON shapes and the document's byte-offset types: positions,
 * ranges, locations, diagnostics and a whole-document edit. Every range passes through
 * OpenDocument::positionOf, so spans are turned into line and character values the same way
 * everywhere.
 */
#include "protocoljson.h"

namespace virn::lsp {

namespace {

int severityNumber(authoring::Severity severity)
{
    // Uses the protocol's severity numbers: Error is 1, Warning is 2, and Note or any other value
    // is 3.
    switch (severity) {
    case authoring::Severity::Error:
        return 1;
    case authoring::Severity::Warning:
        return 2;
    case authoring::Severity::Note:
        break;
    }
    return 3;
}

} // namespace

QJsonObject positionJson(Position position)
{
    return {{QStringLiteral("line"), position.line},
            {QStringLiteral("character"), position.character}};
}

Position positionFrom(const QJsonValue& json)
{
    return {json[QLatin1String("line")].toInt(), json[QLatin1String("character")].toInt()};
}

QJsonObject rangeJson(const OpenDocument& document, TextSpan span)
{
    return {{QStringLiteral("start"), positionJson(document.positionOf(span.begin))},
            {QStringLiteral("end"), positionJson(document.positionOf(span.end))}};
}

QJsonObject locationJson(const OpenDocument& document, TextSpan span)
{
    return {{QStringLiteral("uri"), document.uri()},
            {QStringLiteral("range"), rangeJson(document, span)}};
}

QJsonArray diagnosticsJson(const OpenDocument& document, const QuestAnalysis& analysis)
{
    QJsonArray list;
    // Text errors come first. They always have severity 1 and carry no code.
    for (const textform::TextIssue& error : analysis.errors()) {
        list.append(QJsonObject{{QStringLiteral("range"), rangeJson(document, error.span)},
                                {QStringLiteral("severity"), 1},
                                {QStringLiteral("source"), QStringLiteral("virnquest")},
                                {QStringLiteral("message"), error.message}});
    }
    for (const document::PlacedFinding& placed : analysis.findings()) {
        const authoring::Finding& finding = placed.finding;
        // Findings take their severity from the check and add their code.
        list.append(QJsonObject{{QStringLiteral("range"), rangeJson(document, placed.span)},
                                {QStringLiteral("severity"), severityNumber(finding.severity)},
                                {QStringLiteral("code"), finding.code},
                                {QStringLiteral("source"), QStringLiteral("virnquest")},
                                {QStringLiteral("message"), finding.message}});
    }
    return list;
}

QJsonObject wholeDocumentEdit(const OpenDocument& document, const QByteArray& newText)
{
    // The range runs from offset 0 to the text's end, so it covers the current text however many
    // lines it has. The new text goes from UTF-8 bytes to a JSON string.
    return {{QStringLiteral("range"), rangeJson(document, {0, qsizetype(document.text().size())})},
            {QStringLiteral("newText"), QString::fromUtf8(newText)}};
}

} // namespace virn::lsp
