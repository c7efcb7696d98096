/*
 * Turns a quest's rooms into the compact JSON the web page reads. appendJsonText writes each text
 * as an escaped JSON string or null, and appendRoom puts a room's fields in one array.
 * webQuestJson and webStartJson wrap those arrays into the whole-quest and first-room documents.
 * readWholeQuest only forwards to readQuest with stories read whole.
 */
#include "webquest.h"

#include "questreading.h"

namespace virn::authoring {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(QByteArray& out, char16_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

void appendRoom(QByteArray& out, const Room& room)
{
    out += '[';
    const auto fields = room.fields();
    for (size_t f = 0; f < fields.size(); ++f) {
        if (f > 0)
            out += ',';
        appendJsonText(out, *fields[f]);
    }
    out += ']';
}

} // namespace

void appendJsonText(QByteArray& out, const NullableText& value)
{
    if (!value) {
        out += "null";
        return;
    }
    const QString& text = *value;
    out += '"';
    qsizetype plainFrom = 0;
    // Copies the unescaped run since plainFrom in one conversion, so only the units that need
    // escaping are written one by one.
    const auto flush = [&](qsizetype to) {
        if (to > plainFrom)
            out += QStringView(text).mid(plainFrom, to - plainFrom).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // a pair goes out as its character
            continue;
        }
        const bool loneSurrogate = QChar::isSurrogate(u);
        if (u >= 0x20 && u != u'"' && u != u'\\' && u != u'<' && u != 0x2028 && u != 0x2029 &&
            !loneSurrogate)
            continue;
        flush(i);
        plainFrom = i + 1;
        switch (u) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            appendEscape(out, u);
        }
    }
    flush(text.size());
    out += '"';
}

QByteArray webQuestJson(const Quest& quest, int startRoom)
{
    QByteArray out;
    out += "{\"v\":1,\"start\":";
    out += QByteArray::number(startRoom);
    out += ",\"rooms\":[";
    bool first = true;
    for (const Room& room : quest.rooms) {
        // A comma and a line break separate rooms; escaping keeps every line break inside a text
        // out of the output.
        if (!first)
            out += ",\n";
        first = false;
        appendRoom(out, room);
    }
    out += "]}";
    return out;
}

QByteArray webStartJson(const Quest& quest, int startRoom, const QString& name)
{
    QByteArray out;
    out += "{\"v\":1,\"start\":";
    out += QByteArray::number(startRoom);
    out += ",\"name\":";
    appendJsonText(out, name);
    out += ",\"count\":";
    out += QByteArray::number(quest.roomCount());
    out += ",\"room\":";
    // A start room outside 1 to the room count, as in a quest with no rooms, writes null.
    if (startRoom >= 1 && startRoom <= quest.roomCount())
        appendRoom(out, quest.room(startRoom));
    else
        out += "null";
    out += '}';
    return out;
}

Quest readWholeQuest(const QString& path)
{
    return readQuest(path, Stories::Whole);
}

} // namespace virn::authoring
