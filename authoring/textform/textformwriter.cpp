/*
 * Writes a quest as its YAML text form with yaml-cpp and checks the result by reading it back
 * through fromText. Each field first gets a style from its content: null, plain, quoted, escaped,
 * or a tagged literal block for LF or CR LF breaks. emitQuest writes all rooms with those styles.
 * toText writes the text up to three times, and after each try it changes the style of every field
 * that did not come back equal. writeQuestFile adds the rooms to a TemporaryQuestFile and commits
 * it last.
 */
#include "textformwriter.h"

#include "temporaryquestfile.h"
#include "textform.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>

namespace virn::textform {

namespace {

// The same key and the same fields: what the text form keeps of a room.
bool sameRoom(const Room& a, const Room& b)
{
    if (roomKey(a) != roomKey(b))
        return false;
    for (int f = 0; f < kFieldCount; ++f) {
        if (fieldOf(a, f) != fieldOf(b, f))
            return false;
    }
    return true;
}

bool sameRooms(const Quest& a, const Quest& b)
{
    // The four-iterator std::equal also compares the room counts. A text that did not read leaves
    // no rooms, and that never matches a quest that has rooms.
    return std::equal(a.rooms.begin(), a.rooms.end(), b.rooms.begin(), b.rooms.end(), sameRoom);
}

enum class Style
{
    Null,
    Plain,   ///< the emitter chooses: plain where it can, quoted where it must
    Quoted,  ///< double-quoted with escapes
    Escaped, ///< double-quoted, every character beyond ASCII escaped as well
    BlockLf,
    BlockCrLf,
};

// Characters that a YAML reader would change or drop unless they are written as escapes:
// control characters, the Unicode line and paragraph separators, the byte order mark.
bool needsEscape(QChar c)
{
    const char16_t u = c.unicode();
    // This covers C0 controls other than tab, LF and CR, and also DEL and C1 controls. isSurrogate
    // holds for either half of a pair, so any character beyond the BMP is escaped too.
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7f && u <= 0x9f) ||
           u == 0x2028 || u == 0x2029 || u == 0xfeff || u == 0xfffe || u == 0xffff ||
           c.isSurrogate();
}

Style chooseStyle(const NullableText& value)
{
    if (!value)
        return Style::Null;
    const QString& text = *value;
    bool lf = false;
    bool crlf = false;
    bool loneCr = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (needsEscape(c))
            return Style::Escaped;
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                crlf = true;
                // The LF of a CR LF pair is skipped so that it is not also counted as a lone LF.
                ++i;
            } else {
                loneCr = true;
            }
        } else if (c == QLatin1Char('\n')) {
            lf = true;
        }
    }
    if (!lf && !crlf && !loneCr)
        return Style::Plain;
    // One block tag cannot hold mixed or lone breaks. For example, "a\r\nb\nc" sets both lf and
    // crlf and is quoted.
    if (loneCr || (lf && crlf))
        return Style::Quoted;
    // A block cannot end in a line break of its own, nor start its first line with a blank,
    // which would read as indentation.
    if (text.endsWith(QLatin1Char('\n')))
        return Style::Quoted;
    // Only the first non-empty line is checked. "\n  x" is quoted, while "x\n  y" can still be a
    // block.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString content =
            crlf ? line.chopped(line.endsWith(QLatin1Char('\r')) ? 1 : 0) : line;
        if (content.isEmpty())
            continue;
        if (content.front() == QLatin1Char(' ') || content.front() == QLatin1Char('\t'))
            return Style::Quoted;
        break;
    }
    return crlf ? Style::BlockCrLf : Style::BlockLf;
}

void emitValue(YAML::Emitter& out, const NullableText& value, Style style)
{
    switch (style) {
    case Style::Null:
        out << YAML::Null;
        return;
    case Style::Plain:
        // The emitter decides here, so a value that would read as another type or as syntax gets
        // quoted by yaml-cpp.
        out << value->toStdString();
        return;
    case Style::Quoted:
        out << YAML::DoubleQuoted << value->toStdString();
        return;
    case Style::Escaped:
        out << YAML::EscapeNonAscii << YAML::DoubleQuoted << value->toStdString();
        return;
    case Style::BlockLf:
        // substr(1) drops the '!' of the tag string because the emitter writes local tags with
        // their own '!'.
        out << YAML::LocalTag(kTagLf.substr(1)) << YAML::Literal << value->toStdString();
        return;
    case Style::BlockCrLf:
        out << YAML::LocalTag(kTagCrLf.substr(1)) << YAML::Literal
            << QString(*value).replace(QLatin1String("\r\n"), QLatin1String("\n")).toStdString();
        return;
    }
}

using Styles = std::vector<std::array<Style, kFieldCount>>;

QByteArray emitQuest(const Quest& quest, const Styles& styles)
{
    YAML::Emitter out;
    out.SetIndent(2);
    out << YAML::Comment("Квест Virn в текстовом виде: комнаты по порядку номеров.")
        << YAML::Newline
        << YAML::Comment("~ — пустое поле (null); файл квеста из текста: virnquest import")
        << YAML::Newline;
    out << YAML::BeginSeq;
    for (size_t r = 0; r < quest.rooms.size(); ++r) {
        const Room& room = quest.rooms[r];
        out << YAML::BeginMap << YAML::Key << "ID" << YAML::Value
            << static_cast<long long>(roomKey(room));
        for (int f = 0; f < kFieldCount; ++f) {
            out << YAML::Key << fieldName(f).toStdString() << YAML::Value;
            // styles must hold one entry per room, in room order, with kFieldCount styles each.
            emitValue(out, fieldOf(room, f), styles[r][static_cast<size_t>(f)]);
        }
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
    if (!out.good())
        throw TextError(0, QStringLiteral("текст не удалось записать: %1")
                               .arg(QString::fromStdString(out.GetLastError())));
    QByteArray text(out.c_str(), static_cast<qsizetype>(out.size()));
    // A final line break is added after the emitter's output.
    text += '\n';
    return text;
}

} // namespace

QByteArray toText(const Quest& quest)
{
    Styles styles(quest.rooms.size());
    for (size_t r = 0; r < quest.rooms.size(); ++r) {
        for (int f = 0; f < kFieldCount; ++f)
            styles[r][static_cast<size_t>(f)] = chooseStyle(fieldOf(quest.rooms[r], f));
    }
    // The text is read back as import reads it; a field that would not come back exactly is
    // written with escapes instead.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray text = emitQuest(quest, styles);
        Quest back;
        try {
            back = fromText(text);
        } catch (const TextError&) {
            // A text that does not read counts as having no rooms, so every field of every room is
            // restyled.
            back.rooms.clear();
        }
        if (sameRooms(back, quest))
            return text;
        for (size_t r = 0; r < quest.rooms.size(); ++r) {
            for (int f = 0; f < kFieldCount; ++f) {
                // A room whose key changed restyles all of its fields, not only the ones that
                // differ.
                const bool same = r < back.rooms.size() &&
                                  fieldOf(back.rooms[r], f) == fieldOf(quest.rooms[r], f) &&
                                  roomKey(back.rooms[r]) == roomKey(quest.rooms[r]);
                Style& style = styles[r][static_cast<size_t>(f)];
                if (!same)
                    style = style == Style::Quoted ? Style::Escaped : Style::Quoted;
            }
        }
    }
    throw TextError(0, QStringLiteral("квест не удалось записать так, чтобы текст читался "
                                      "обратно без изменений"));
}

void writeQuestFile(const Quest& quest, const QString& path, bool overwrite)
{
    TemporaryQuestFile file(path, overwrite ? TemporaryQuestFile::Placement::Replace
                                            : TemporaryQuestFile::Placement::NoReplace);
    for (const Room& room : quest.rooms)
        file.addRoom(roomKey(room), room);
    file.commit();
}

} // namespace virn::textform
