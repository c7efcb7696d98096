/*
 * Turns the checker's findings into text and JSON for people and tools. checkQuest keeps only the
 * findings that buildGraph collects. severityText gives each severity its Russian label and the
 * file-local severityKey gives it a fixed English key. findingLine builds one compiler-style line,
 * and findingsJson puts each finding, with that same line, into one indented document headed by
 * the file name, the room count and a count per severity.
 */
#include "check.h"

#include "roomgraph.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace virn::authoring {

std::vector<Finding> checkQuest(const Quest& quest)
{
    // Only the findings are kept; the graph's reachability flags and exits are dropped here.
    return buildGraph(quest).findings;
}

QString severityText(Severity severity)
{
    // Note falls out of the switch to the shared return below it, so any value other than Error or
    // Warning also gets the note label.
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("ошибка");
    case Severity::Warning:
        return QStringLiteral("предупреждение");
    case Severity::Note:
        break;
    }
    return QStringLiteral("замечание");
}

namespace {

// A fixed key for JSON readers, so tools need not match the Russian labels; as in severityText,
// anything not Error or Warning becomes "note".
QString severityKey(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        break;
    }
    return QStringLiteral("note");
}

} // namespace

int countOf(const std::vector<Finding>& findings, Severity severity)
{
    // std::count_if returns a difference type; it is narrowed to int for the JSON counts.
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.severity == severity;
    }));
}

QString findingLine(const Quest& quest, const Finding& finding)
{
    QString line = quest.fileName + QStringLiteral(": ");
    // Room 0 marks a finding about the whole quest, so the room, field and statement parts are all
    // left out and the line reads "FILE: severity CODE: message".
    if (finding.room > 0) {
        line += QStringLiteral("комната %1 (ID %2)")
                    .arg(finding.room)
                    .arg(quest.room(finding.room).idText());
        if (!finding.field.isEmpty())
            line += QStringLiteral(", ") + finding.field;
        // Statement numbers start at 1 and 0 means the whole field; e.g. room 3, field d2,
        // statement 2 gives "FILE: комната 3 (ID x), d2, оператор 2: ошибка V003: ...".
        if (finding.statement > 0)
            line += QStringLiteral(", оператор %1").arg(finding.statement);
        line += QStringLiteral(": ");
    }
    return line + severityText(finding.severity) + u' ' + finding.code + QStringLiteral(": ") +
           finding.message;
}

QByteArray findingsJson(const Quest& quest, const std::vector<Finding>& findings)
{
    QJsonArray list;
    for (const Finding& finding : findings) {
        // Each item carries both the machine key and the Russian label, plus the full line
        // findingLine prints, so a tool can show either form.
        QJsonObject item{{QStringLiteral("code"), finding.code},
                         {QStringLiteral("severity"), severityKey(finding.severity)},
                         {QStringLiteral("severityText"), severityText(finding.severity)},
                         {QStringLiteral("message"), finding.message},
                         {QStringLiteral("line"), findingLine(quest, finding)}};
        if (finding.room > 0) {
            item.insert(QStringLiteral("room"), finding.room);
            const Room& room = quest.room(finding.room);
            // A room without an id gets an explicit JSON null rather than no key, so every item
            // with a room also has "id".
            item.insert(QStringLiteral("id"), room.id ? QJsonValue(*room.id) : QJsonValue());
        }
        // Empty texts and zero numbers follow Finding's "not present" convention and are left out
        // rather than written.
        if (!finding.field.isEmpty())
            item.insert(QStringLiteral("field"), finding.field);
        if (finding.statement > 0)
            item.insert(QStringLiteral("statement"), finding.statement);
        if (!finding.text.isEmpty())
            item.insert(QStringLiteral("text"), finding.text);
        list.append(item);
    }
    // Each count is a separate countOf pass over the same findings vector.
    const QJsonObject document{{QStringLiteral("file"), quest.fileName},
                               {QStringLiteral("rooms"), quest.roomCount()},
                               {QStringLiteral("errors"), countOf(findings, Severity::Error)},
                               {QStringLiteral("warnings"), countOf(findings, Severity::Warning)},
                               {QStringLiteral("notes"), countOf(findings, Severity::Note)},
                               {QStringLiteral("findings"), list}};
    // Indented output keeps the document readable when a person opens it.
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace virn::authoring
