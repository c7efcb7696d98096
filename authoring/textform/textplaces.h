#pragma once

#include "quest.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <string>
#include <vector>

// What the reader of the text form keeps of a text: where every room entry, field and
// statement stands, and every damage at its place.
namespace virn::textform {

/// The fields of a room after `ID`, in the table's order: capt, hist, q1..q4, d1..d4, thing,
/// dthing.
constexpr int kFieldCount = kRoomFieldCount - 1;

/// The tags of block texts: the final line break of a block is the block's own, not the
/// text's, and "!crlf" writes each CR LF of the text as one line break of the block.
inline const std::string kTagLf = "!lf";
inline const std::string kTagCrLf = "!crlf";

/// A place in the text: byte offsets [begin, end) into the UTF-8 document.
struct TextSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;

    qsizetype size() const { return end - begin; }
    bool contains(qsizetype offset) const { return offset >= begin && offset < end; }
    /// Whether `inner` lies inside this span, its ends included.
    bool encloses(const TextSpan& inner) const
    {
        return inner.begin >= begin && inner.end <= end && inner.begin <= inner.end;
    }
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

/// Where a field stands: its key, its value as written (quotes, tag and block indicator
/// included), and for scripts (d1..d4, dthing) each statement's place as the engine splits the
/// script (at every semicolon, quoted or not; see statementCount and ParseStatement), without
/// the statement's leading and trailing spaces, in document offsets. A statement that is all
/// spaces is an empty span where it stands.
struct FieldPlace
{
    bool present = false;
    TextSpan key;
    TextSpan value;
    std::vector<TextSpan> statements;
};

/// Where a room's entry stands ("- ID: n" to the last line of the entry, its line break
/// included) and each field, in the order of kFieldCount (capt, hist, q1..q4, d1..d4, thing,
/// dthing). `id` is the place of the ID's value, empty where the entry has no ID.
struct RoomPlace
{
    TextSpan entry;
    TextSpan id;
    std::array<FieldPlace, kFieldCount> fields;
};

/// A damaged text: YAML syntax, an unclosed quote, an unknown key, a wrong type... in Russian.
/// `line` is the line (from 1) that fromText reports for it, 0 when it concerns the whole text.
struct TextIssue
{
    TextSpan span;
    QString message;
    int line = 0;
};

/// What a text holds: every room that reads, one for each entry, in order (`places[i]` is
/// where `quest.rooms[i]` stands; a field that does not read stays null), and every error
/// at its place, in the order of the text.
struct ReadText
{
    Quest quest;
    std::vector<RoomPlace> places;
    std::vector<TextIssue> errors;
};

/// The key a room has in the text form and in the table: its `ID` as a number.
qint64 roomKey(const Room& room);

/// The room entries of the text (cheap: a scan of top-level "- " items), so a caller can read
/// one entry again after an edit inside it.
std::vector<TextSpan> roomEntries(const QByteArray& text);

// The text form's keys are the table's field names, their case counting; its fields are
// numbered from the one after `ID`.

/// The index (0..kFieldCount - 1) of a field's name ("capt", "d1", "dthing"...), -1 if none.
int fieldIndex(QStringView name);
/// The name of field `index` (0..kFieldCount - 1).
QString fieldName(int index);
/// Whether field `index` is a script (d1..d4, dthing).
bool isScriptField(int index);
/// Field `index` (0..kFieldCount - 1) of `room`.
const NullableText& fieldOf(const Room& room, int index);
NullableText& fieldOf(Room& room, int index);

} // namespace virn::textform
