#pragma once

#include "opendocument.h"
#include "questanalysis.h"

#include <QByteArray>
#include <QJsonObject>

#include <map>
#include <utility>

namespace virn::lsp {

/// The most room numbers one answer offers; the list is then marked incomplete, and the
/// client asks again as more digits are typed.
constexpr int kMostRoomItems = 20;

/// Which list completes the text at a place: none, room numbers after the digits typed, or
/// the commands.
struct CompletionQuery
{
    enum class Kind
    {
        Nothing,
        Rooms,
        Commands,
    };
    Kind kind = Kind::Nothing;
    QString digits; ///< of a room number, for Rooms
};

/// What completes the text at `offset` in a script: room numbers with their captions after
/// "% " and "end " (in "rand" too), the commands with a line of help at a statement's start;
/// nothing elsewhere.
CompletionQuery completionQueryAt(const OpenDocument& document, const QuestAnalysis& analysis,
                                  qsizetype offset);
/// The list of `query` as a CompletionList.
QJsonObject completionList(const QuestAnalysis& analysis, const CompletionQuery& query);
/// completionList at completionQueryAt.
QJsonObject completionAt(const OpenDocument& document, const QuestAnalysis& analysis,
                         qsizetype offset);

/// The lists of one state of an analysis, each built and serialised once: a client asks for
/// the same list at every keystroke that does not change the text.
class CompletionCache
{
public:
    /// The compact JSON of completionList(analysis, query).
    const QByteArray& listFor(const QuestAnalysis& analysis, const CompletionQuery& query);
    /// Forgets every list: the analysis changed.
    void clear() { m_lists.clear(); }

private:
    std::map<std::pair<int, QString>, QByteArray> m_lists;
};

} // namespace virn::lsp
