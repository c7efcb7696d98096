/*
 * Maps the text form's 0-based field indices onto Room's field numbers, in which the fields after
 * ID start at 1. It also finds the script fields and a room's numeric key. roomEntries cuts a text
 * into room entries with a line scan, without parsing the YAML.
 */
#include "textplaces.h"

#include "actionmatch.h"

#include <tuple>

namespace virn::textform {

namespace {

qsizetype bomLength(const QByteArray& text)
{
    return text.startsWith("\xef\xbb\xbf") ? 3 : 0;
}

} // namespace

int fieldIndex(QStringView name)
{
    const int index = Room::fieldIndex(name, Qt::CaseSensitive);
    // Room's index 0 and "not found" both give -1. For example, a name at Room's index 1 gives 0.
    return index > 0 ? index - 1 : -1;
}

QString fieldName(int index)
{
    return index >= 0 && index < kFieldCount ? Room::fieldName(index + 1) : QString();
}

bool isScriptField(int index)
{
    // The fields whose script Go runs: one for each choice, and the secret action's.
    static const std::array<bool, kFieldCount> scripts = [] {
        std::array<bool, kFieldCount> all{};
        const int actions = static_cast<int>(std::tuple_size_v<decltype(Room::scripts)>);
        for (int action = kSecretAction; action <= actions; ++action)
            all.at(static_cast<size_t>(fieldIndex(scriptFieldOf(action)))) = true;
        return all;
    }();
    return index >= 0 && index < kFieldCount && scripts.at(static_cast<size_t>(index));
}

const NullableText& fieldOf(const Room& room, int index)
{
    return room.field(index + 1);
}

NullableText& fieldOf(Room& room, int index)
{
    return room.field(index + 1);
}

std::vector<TextSpan> roomEntries(const QByteArray& text)
{
    std::vector<TextSpan> entries;
    // A value of -1 means there is no open entry whose end can still grow.
    qsizetype lastContentEnd = -1; // where the last line of the open entry ends
    qsizetype at = bomLength(text);
    auto close = [&] {
        if (!entries.empty() && lastContentEnd >= 0)
            entries.back().end = lastContentEnd;
        lastContentEnd = -1;
    };
    while (at < text.size()) {
        qsizetype eol = text.indexOf('\n', at);
        const qsizetype next = eol < 0 ? text.size() : eol + 1;
        const char c = text[at];
        // A '-' counts only when a blank or the end of the text follows it, so a line like "-x"
        // does not start an entry.
        const bool dash =
            c == '-' && (at + 1 >= text.size() || text[at + 1] == ' ' || text[at + 1] == '\t' ||
                         text[at + 1] == '\n' || text[at + 1] == '\r');
        qsizetype first = at;
        while (first < next && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        // A line is blank when it holds only spaces and tabs before its line break.
        const bool blank = first >= next || text[first] == '\n' || text[first] == '\r';
        if (dash) {
            close();
            entries.push_back({at, next});
            // An entry first ends behind its dash line, line break included.
            lastContentEnd = next;
        } else if (c != ' ' && c != '\t' && !blank && c != '#') {
            close(); // a line of its own at the top ends the entry above it
        } else if (!blank && !(c == '#') && lastContentEnd >= 0) {
            // Only indented, non-blank, non-comment lines stretch the open entry. Blank lines and
            // comments after its last such line stay outside the entry.
            lastContentEnd = next;
        } else if (!blank && c == '#') {
            // A comment at the top belongs to what follows it.
        }
        at = next;
    }
    close();
    return entries;
}

qint64 roomKey(const Room& room)
{
    // A room without an ID has the key 0, and so does an ID that QString cannot read as a number.
    return room.id ? room.id->toLongLong() : 0;
}

} // namespace virn::textform
