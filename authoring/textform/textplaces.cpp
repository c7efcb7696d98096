#include "textplaces.h"

#include "questtable.h"

namespace virn::textform {

namespace {

const QStringList& roomFields()
{
    static const QStringList fields = questtable::fieldNames().mid(1);
    return fields;
}

qsizetype bomLength(const QByteArray& text)
{
    return text.startsWith("\xef\xbb\xbf") ? 3 : 0;
}

} // namespace

int fieldIndex(QStringView name)
{
    for (int i = 0; i < roomFields().size(); ++i) {
        if (roomFields().at(i) == name)
            return i;
    }
    return -1;
}

QString fieldName(int index)
{
    return index >= 0 && index < roomFields().size() ? roomFields().at(index) : QString();
}

bool isScriptField(int index)
{
    return (index >= 6 && index <= 9) || index == kFieldCount - 1;
}

std::vector<TextSpan> roomEntries(const QByteArray& text)
{
    std::vector<TextSpan> entries;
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
        const bool dash =
            c == '-' && (at + 1 >= text.size() || text[at + 1] == ' ' || text[at + 1] == '\t' ||
                         text[at + 1] == '\n' || text[at + 1] == '\r');
        qsizetype first = at;
        while (first < next && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        const bool blank = first >= next || text[first] == '\n' || text[first] == '\r';
        if (dash) {
            close();
            entries.push_back({at, next});
            lastContentEnd = next;
        } else if (c != ' ' && c != '\t' && !blank && c != '#') {
            close(); // a line of its own at the top ends the entry above it
        } else if (!blank && !(c == '#') && lastContentEnd >= 0) {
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
    return room.id ? room.id->toLongLong() : 0;
}

} // namespace virn::textform
