#include "completion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <array>

namespace virn::lsp {

namespace {

constexpr int kItemValue = 12;
// A room number has at most five digits (32767); the lists kept for one state of a document.
constexpr qsizetype kMostRoomDigits = 5;
constexpr size_t kMostCachedLists = 64;
constexpr int kItemKeyword = 14;

struct CommandHelp
{
    const char* name;
    const char* help;
};

constexpr std::array<CommandHelp, 5> kCommands = {{
    {"%", "% N — перейти в комнату N"},
    {"msg", "msg ТЕКСТ — показать сообщение"},
    {"end", "end N — перейти в комнату N и закончить игру"},
    {"rand", "rand \"А,Б\" — выполнить случайно одну из двух альтернатив"},
    {"rndm", "rndm N — показать случайно комнату 1 или комнату 2"},
}};

// Where a script's text begins on this line, when the line holds a script field's key.
const QRegularExpression& scriptKey()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(?:d[1-4]|dthing)\\s*:\\s*"));
    return pattern;
}

QJsonObject list(const QJsonArray& items, bool incomplete)
{
    return {{QStringLiteral("isIncomplete"), incomplete}, {QStringLiteral("items"), items}};
}

QJsonObject roomItems(const QuestAnalysis& analysis, const QString& digits)
{
    QJsonArray items;
    const Quest& quest = analysis.quest();
    bool incomplete = false;
    // The rooms whose number starts with the digits typed, in order of number: the number
    // itself, then those with one more digit, two more..., each a run of numbers.
    auto add = [&](int number) {
        const QString title = quest.room(number).title();
        items.append(QJsonObject{{QStringLiteral("label"), QString::number(number)},
                                 {QStringLiteral("kind"), kItemValue},
                                 {QStringLiteral("detail"), title},
                                 {QStringLiteral("sortText"),
                                  QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'))}});
    };
    const qint64 count = quest.roomCount();
    if (digits.isEmpty()) {
        for (int number = 1; number <= count && number <= kMostRoomItems; ++number)
            add(number);
        return list(items, count > kMostRoomItems);
    }
    // No room number starts with 0 or has more digits than the last room can have.
    if (digits.startsWith(u'0') || digits.size() > kMostRoomDigits)
        return list(items, false);
    qint64 first = digits.toLongLong();
    for (qint64 run = 1; first <= count; first *= 10, run *= 10) {
        for (qint64 number = first; number < first + run && number <= count; ++number) {
            if (items.size() == kMostRoomItems)
                return list(items, true);
            add(int(number));
        }
    }
    return list(items, incomplete);
}

QJsonObject commandItems()
{
    QJsonArray items;
    for (const CommandHelp& command : kCommands) {
        items.append(QJsonObject{{QStringLiteral("label"), QString::fromUtf8(command.name)},
                                 {QStringLiteral("kind"), kItemKeyword},
                                 {QStringLiteral("detail"), QString::fromUtf8(command.help)}});
    }
    return list(items, false);
}

// Whether `offset` lies in the value of a script field of room `number`, or at its end.
qsizetype scriptValueStart(const QuestAnalysis& analysis, int number, qsizetype offset)
{
    const textform::RoomPlace& place = analysis.read().places[size_t(number - 1)];
    for (int field = 0; field < textform::kFieldCount; ++field) {
        const textform::FieldPlace& value = place.fields[size_t(field)];
        if (textform::isScriptField(field) && value.present && offset >= value.value.begin &&
            offset <= value.value.end)
            return value.value.begin;
    }
    return -1;
}

} // namespace

CompletionQuery completionQueryAt(const OpenDocument& document, const QuestAnalysis& analysis,
                                  qsizetype offset)
{
    const int number = analysis.roomAt(offset);
    if (number == 0 || size_t(number) > analysis.read().places.size())
        return {};
    const QByteArray& text = document.text();
    const qsizetype lineStart = document.lines().lineStart(document.lines().lineOf(offset));
    const QString line = QString::fromUtf8(text.constData() + lineStart, offset - lineStart);
    // The script before the cursor on this line: after the key, or the whole line inside a
    // script's block text.
    QString script;
    if (const QRegularExpressionMatch key = scriptKey().match(line); key.hasMatch()) {
        script = line.mid(key.capturedEnd());
    } else {
        const qsizetype start = scriptValueStart(analysis, number, offset);
        if (start < 0)
            return {};
        const qsizetype from = std::max(start, lineStart);
        script = QString::fromUtf8(text.constData() + from, offset - from);
    }
    static const QRegularExpression roomNumber(
        QStringLiteral("(?:^|[\\s;\",])(?:%|end)\\s+(\\d*)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = roomNumber.match(script); match.hasMatch())
        return {CompletionQuery::Kind::Rooms, match.captured(1)};
    static const QRegularExpression statementStart(QStringLiteral("(?:^|;)[\\s\"]*[%\\w]*$"));
    if (statementStart.match(script).hasMatch())
        return {CompletionQuery::Kind::Commands, {}};
    return {};
}

QJsonObject completionList(const QuestAnalysis& analysis, const CompletionQuery& query)
{
    switch (query.kind) {
    case CompletionQuery::Kind::Rooms:
        return roomItems(analysis, query.digits);
    case CompletionQuery::Kind::Commands:
        return commandItems();
    case CompletionQuery::Kind::Nothing:
        break;
    }
    return list({}, false);
}

QJsonObject completionAt(const OpenDocument& document, const QuestAnalysis& analysis,
                         qsizetype offset)
{
    return completionList(analysis, completionQueryAt(document, analysis, offset));
}

const QByteArray& CompletionCache::listFor(const QuestAnalysis& analysis,
                                           const CompletionQuery& query)
{
    const std::pair<int, QString> key{int(query.kind), query.digits};
    if (const auto kept = m_lists.find(key); kept != m_lists.end())
        return kept->second;
    if (m_lists.size() >= kMostCachedLists)
        m_lists.clear();
    return m_lists[key] =
               QJsonDocument(completionList(analysis, query)).toJson(QJsonDocument::Compact);
}

} // namespace virn::lsp
