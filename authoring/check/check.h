#pragma once

#include "finding.h"
#include "quest.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace virn::authoring {

/// Every finding of the quest, in room order: its rooms, fields and scripts read as the player
/// reads them, and the quest as a whole (reachability, endings, ways on).
std::vector<Finding> checkQuest(const Quest& quest);

/// "ошибка", "предупреждение" or "замечание".
QString severityText(Severity severity);

/// How many of the findings are of `severity`.
int countOf(const std::vector<Finding>& findings, Severity severity);

/// One line, compiler style: "FILE: комната N (ID x), FIELD, оператор K: ошибка V003: ...".
QString findingLine(const Quest& quest, const Finding& finding);

/// The findings as a JSON document for editors and CI.
QByteArray findingsJson(const Quest& quest, const std::vector<Finding>& findings);

} // namespace virn::authoring
