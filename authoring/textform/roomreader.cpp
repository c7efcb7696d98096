/*
 * Drives the YAML event parser over a quest's text and turns its events into rooms, recording
 * where each room's entry, ID, keys, values and script statements sit in the text. RoomReader is a
 * state machine: Start, then List inside the sequence of rooms, Key and Value alternating inside
 * each room's map, and Finished at the list's end. run parses, finish notes what a whole text
 * lacks, and finishEntry keeps a room for an entry read on its own. A damaged field is noted and
 * its value skipped. A damaged structure is noted and a thrown Stop ends the parse, with stoppedAt
 * left at the damage.
 */
#include "roomreader.h"

#include "command.h"
#include "parsermessages.h"
#include "questtable.h"
#include "scalarsource.h"
#include "textstore.h"
#include "unclosedquote.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <sstream>

namespace virn::textform {

namespace {

const QString& notAList()
{
    static const QString text =
        QStringLiteral("текст квеста — это список комнат, каждая начинается с «- »");
    return text;
}

// The parts of a script as the engine splits it: at every semicolon, each part without its
// leading and trailing spaces, as index ranges of `script`.
std::vector<std::pair<qsizetype, qsizetype>> statementRanges(QStringView script)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype start = 0;
    // Runs once per semicolon and once more for the last part, so n semicolons give n+1 ranges.
    // For example, "a; b" gives (0,1) and (3,4).
    while (true) {
        qsizetype end = script.indexOf(u';', start);
        const bool last = end < 0;
        if (last)
            end = script.size();
        const auto [b, e] = trimmedRange(script.sliced(start, end - start));
        ranges.emplace_back(start + b, start + e);
        if (last)
            return ranges;
        start = end + 1;
    }
}

// Reading stops at a damage of the text's structure; the reader has noted it.
struct Stop
{
};

} // namespace

TextSpan lineSpan(const QByteArray& text, int line)
{
    // Walks the text one line feed at a time. A line past the last one gives an empty span at the
    // text's end, and a CR before the LF is left out so CR LF text gives the same span as LF text.
    if (line <= 0)
        return {};
    qsizetype begin = 0;
    for (int l = 1; l < line; ++l) {
        const qsizetype lf = text.indexOf('\n', begin);
        if (lf < 0)
            return {text.size(), text.size()};
        begin = lf + 1;
    }
    qsizetype end = text.indexOf('\n', begin);
    if (end < 0)
        end = text.size();
    if (end > begin && text[end - 1] == '\r')
        --end;
    return {begin, end};
}

// base is clamped into the text. A negative baseLine is counted as the line feeds before base, so
// a mark's line within the part plus m_baseLine plus 1 is its line in the whole text.
RoomReader::RoomReader(const QByteArray& text, qsizetype base, qint64 lastId,
                       const std::vector<TextSpan>* entries, int baseLine)
    : m_text(text), m_base(std::clamp<qsizetype>(base, 0, text.size())),
      m_baseLine(baseLine >= 0
                     ? baseLine
                     : static_cast<int>(std::count(text.begin(), text.begin() + m_base, '\n'))),
      m_entries(entries), m_lastId(lastId)
{}

void RoomReader::run(const QByteArray& part)
{
    // Without given entries, the part's own entries are found and shifted by m_base from part
    // offsets to text offsets. They are kept in m_ownEntries so m_entries stays valid for the
    // reader's life.
    if (m_entries == nullptr) {
        m_ownEntries = roomEntries(part);
        for (TextSpan& e : m_ownEntries) {
            e.begin += m_base;
            e.end += m_base;
        }
        m_entries = &m_ownEntries;
    }
    // The parser reads a std::istream, so the part is copied into a string stream. The marks the
    // parser reports are offsets and lines within the part, which offsetOf and lineOf shift.
    std::istringstream stream(part.toStdString());
    try {
        YAML::Parser parser(stream);
        // Each document's events call back into this handler. A second document stops the read in
        // OnDocumentStart.
        while (parser.HandleNextDocument(*this)) {
        }
    } catch (const Stop&) {
    } catch (const YAML::Exception& e) {
        const int line = lineOf(e.mark);
        const QString failure = translateParserMessage(e.msg);
        // The parser fails where a text whose closing quote was forgotten ends, lines below.
        if (const QuoteSpan quote = unclosedQuote(m_text, line); quote.opened > 0) {
            // The damage is put on the line where the quote opened rather than where the parser
            // failed, because that is the line the author must change.
            const TextSpan span = lineSpan(m_text, quote.opened);
            note(span, quote.opened, unclosedQuoteMessage(quote, line, failure));
            stoppedAt = span.begin;
        } else {
            // Otherwise the damage is noted from the parser's mark to the end of that line.
            note(e.mark, failure);
            stoppedAt = offsetOf(e.mark);
        }
    }
}

void RoomReader::finish()
{
    // Once reading stopped at a damage, the text after it was never read, so nothing more is said
    // of it.
    if (stoppedAt >= 0)
        return;
    if (const QuoteSpan quote = unclosedQuote(m_text, 0); quote.opened > 0)
        note(lineSpan(m_text, quote.opened), quote.opened,
             QStringLiteral("кавычка не закрыта: текст в кавычках тянется до конца файла"));
    // State reaches Finished only at the end of the top-level list, so a text with no list, or one
    // whose list was never closed, gets this note.
    if (m_state != State::Finished)
        note(TextSpan{}, 0, QStringLiteral("в тексте нет списка комнат"));
}

void RoomReader::finishEntry(TextSpan entry)
{
    // A room still open when the entry's events stop is closed and kept as read so far.
    if (m_inRoom)
        endRoom();
    if (read.quest.rooms.empty() && entry.size() > 0) {
        // An entry that holds no room still takes its room's number.
        m_place = RoomPlace{};
        m_place.entry = entry;
        m_room = Room{};
        m_hasId = false;
        // The placeholder room has no fields and sits on the first line after the base. endRoom
        // gives it the next ID after m_lastId.
        m_roomLine = m_baseLine + 1;
        m_inRoom = true;
        endRoom();
    }
}

qsizetype RoomReader::offsetOf(const YAML::Mark& mark) const
{
    // A null mark, where the parser knows no place, maps to the part's start. Any other mark is
    // shifted by m_base and clamped into the text.
    if (mark.is_null())
        return m_base;
    return std::clamp<qsizetype>(m_base + mark.pos, 0, m_text.size());
}

int RoomReader::lineOf(const YAML::Mark& mark) const
{
    // Lines count from 1 in the whole text, and 0 stands for no place.
    return mark.is_null() ? 0 : m_baseLine + mark.line + 1;
}

void RoomReader::note(TextSpan span, int line, const QString& message)
{
    read.errors.push_back({span, message, line});
}

void RoomReader::note(const YAML::Mark& mark, const QString& message)
{
    const qsizetype at = offsetOf(mark);
    qsizetype end = at;
    while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r')
        ++end;
    note(TextSpan{at, end}, lineOf(mark), message);
}

void RoomReader::stop(const YAML::Mark& mark, const QString& message)
{
    // stop records where reading stopped and throws Stop. run catches it, so the parser unwinds
    // out of HandleNextDocument.
    note(mark, message);
    stoppedAt = offsetOf(mark);
    throw Stop{};
}

void RoomReader::stopNested(const YAML::Mark& mark)
{
    stop(mark, QStringLiteral("комната должна состоять из строк «поле: значение»"));
}

void RoomReader::OnDocumentStart(const YAML::Mark& mark)
{
    if (++m_documents > 1)
        stop(mark, QStringLiteral("в тексте больше одного документа («---»)"));
}

void RoomReader::OnNull(const YAML::Mark& mark, YAML::anchor_t)
{
    if (m_skipDepth > 0)
        return;
    switch (m_state) {
    case State::Value: {
        // A null after an unknown or repeated key is dropped, and the next event is read as a key.
        if (m_skipValue) {
            m_skipValue = false;
            m_state = State::Key;
            return;
        }
        // A null written as such ("~", "null"), or nothing after the key's colon.
        qsizetype at = offsetOf(mark);
        TextSpan span;
        const QByteArrayView rest = QByteArrayView(m_text).sliced(at);
        // For an omitted value the mark may fall before the key's end, so only a mark past the key
        // that starts with "~" or a null word counts as a written null. For example, "hist: ~"
        // spans the "~".
        if (at >= m_keySpan.end && rest.startsWith("~")) {
            span = {at, at + 1};
        } else if (at >= m_keySpan.end && (rest.startsWith("null") || rest.startsWith("Null") ||
                                           rest.startsWith("NULL"))) {
            span = {at, at + 4};
        } else {
            // Otherwise the span is empty and sits just after the colon and its spaces, where the
            // value would be typed.
            at = m_keySpan.end;
            while (at < m_text.size() && m_text[at] == ' ')
                ++at;
            if (at < m_text.size() && m_text[at] == ':')
                ++at;
            while (at < m_text.size() && m_text[at] == ' ')
                ++at;
            span = {at, at};
        }
        setValue(mark, std::nullopt, span);
        return;
    }
    // stop never returns, so none of these cases falls through.
    case State::Key:
        stop(mark, QStringLiteral("пустое имя поля"));
    case State::List:
        stop(mark, QStringLiteral("пустая комната: после «- » должны идти её поля"));
    default:
        stop(mark, notAList());
    }
}

void RoomReader::OnAlias(const YAML::Mark& mark, YAML::anchor_t)
{
    if (m_skipDepth > 0)
        return;
    const QString message = QStringLiteral("ссылки «*» в тексте квеста не поддерживаются");
    // An alias where a value belongs is noted and the field left unset. Anywhere else it breaks
    // the structure and stops the read.
    if (m_state != State::Value)
        stop(mark, message);
    // It is not noted twice when its key was already noted as unknown or repeated.
    if (!m_skipValue)
        note(mark, message);
    m_skipValue = false;
    m_state = State::Key;
}

void RoomReader::OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t,
                          const std::string& value)
{
    if (m_skipDepth > 0)
        return;
    switch (m_state) {
    case State::Key:
        setKey(mark, value);
        return;
    case State::Value:
        // A skipped value is still scanned so that m_lastEnd covers its text. endRoom may use
        // m_lastEnd as the end of an entry that has no span.
        if (m_skipValue) {
            m_skipValue = false;
            m_state = State::Key;
            m_lastEnd = std::max(
                m_lastEnd, scanScalar(m_text, offsetOf(mark), m_keyColumn, false, m_flow).end);
            return;
        }
        placeScalar(mark, tag, value);
        return;
    case State::List:
        stop(mark, QStringLiteral("комната должна состоять из строк «поле: значение»"));
    default:
        stop(mark, notAList());
    }
}

bool RoomReader::skipsCollection(const YAML::Mark& mark)
{
    // Inside a skipped collection, each nested start only deepens the count. skipped() undoes one
    // level per end event.
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return true;
    }
    if (m_state != State::Value)
        return false;
    if (!m_skipValue)
        note(mark, QStringLiteral("значение поля «%1» должно быть текстом, а не списком или "
                                  "набором полей")
                       .arg(m_field));
    // The collection stands in for the field's value, and every event is ignored until its
    // matching end.
    m_skipDepth = 1;
    return true;
}

void RoomReader::OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                                 YAML::EmitterStyle::value style)
{
    if (skipsCollection(mark))
        return;
    // A list is accepted only at the top level, as the list of rooms.
    if (m_state != State::Start)
        stopNested(mark);
    m_state = State::List;
    // A flow list "[ ... ]" makes every room in it read in flow style, where commas and brackets
    // end plain texts.
    m_listFlow = style == YAML::EmitterStyle::Flow;
}

void RoomReader::OnSequenceEnd()
{
    if (m_skipDepth > 0) {
        skipped();
        return;
    }
    m_state = State::Finished;
}

void RoomReader::OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                            YAML::EmitterStyle::value style)
{
    if (skipsCollection(mark))
        return;
    // A map at the top level means the text is not a list of rooms. A map nested anywhere other
    // than directly in the list is a structure the reader cannot hold.
    if (m_state == State::Start)
        stop(mark, notAList());
    if (m_state != State::List)
        stopNested(mark);
    m_flow = m_listFlow || style == YAML::EmitterStyle::Flow;
    startRoom(mark);
}

void RoomReader::OnMapEnd()
{
    if (m_skipDepth > 0) {
        skipped();
        return;
    }
    endRoom();
}

void RoomReader::skipped()
{
    // When the outermost skipped collection ends, it has counted as the field's value, and the
    // next event is a key.
    if (--m_skipDepth == 0) {
        m_skipValue = false;
        m_state = State::Key;
    }
}

void RoomReader::startRoom(const YAML::Mark& mark)
{
    m_state = State::Key;
    m_room = Room{};
    m_place = RoomPlace{};
    m_key = 0;
    m_hasId = false;
    m_seen.clear();
    m_roomLine = lineOf(mark);
    m_inRoom = true;
    const qsizetype at = offsetOf(mark);
    m_lastEnd = at;
    // upper_bound needs the entries in text order. It finds the first entry ending past the room's
    // start, which is the room's entry only if it also begins at or before that offset. For
    // example, with entries [0,50) and [50,90), a room at 60 gets [50,90). A room outside every
    // entry gets an empty span at its start, which endRoom widens.
    const auto entry =
        std::upper_bound(m_entries->begin(), m_entries->end(), at,
                         [](qsizetype offset, const TextSpan& e) { return offset < e.end; });
    if (entry != m_entries->end() && entry->begin <= at)
        m_place.entry = *entry;
    else
        m_place.entry = {at, at};
}

void RoomReader::endRoom()
{
    // A room without a valid ID takes the one after the last, so IDs keep rising: after ID 7 it
    // gets 8.
    if (!m_hasId)
        m_key = m_lastId + 1;
    // An ID that does not rise above the previous one is noted on its value, or on the room's
    // first line, and the room is still kept. The first room, with m_lastId 0, is never noted.
    if (m_lastId > 0 && m_key <= m_lastId)
        note(m_place.id.size() > 0 ? m_place.id : lineSpan(m_text, m_roomLine), m_roomLine,
             QStringLiteral("ID %1 не больше ID предыдущей комнаты (%2): номера комнат идут по "
                            "возрастанию ID")
                 .arg(m_key)
                 .arg(m_lastId));
    // The max keeps a lower ID from resetting the order. After IDs 10 and 5, the next room must
    // still be above 10, and an unset ID becomes 11.
    m_lastId = std::max(m_lastId, m_key);
    // Numbers run from 1 in read order whatever the IDs are. The ID is stored as the decimal text
    // of the key.
    m_room.number = read.quest.roomCount() + 1;
    m_room.id = QString::number(m_key);
    // An entry with no span ends at the furthest thing read in the room.
    if (m_place.entry.size() == 0)
        m_place.entry.end = std::max(m_place.entry.end, m_lastEnd);
    // Rooms and places are pushed together, so index i of each describes the same room.
    read.quest.rooms.push_back(std::move(m_room));
    read.places.push_back(std::move(m_place));
    m_inRoom = false;
    m_state = State::List;
}

void RoomReader::setKey(const YAML::Mark& mark, const std::string& value)
{
    const QString key = QString::fromStdString(value);
    // The key's span comes from rescanning its source as a plain key. Its column is kept so a
    // value's continuation lines can be told from the next key by indentation.
    const ScalarSource source = scanScalar(m_text, offsetOf(mark), 0, true, m_flow);
    m_keySpan = {source.begin, source.end};
    m_keyColumn = mark.column;
    m_lastEnd = std::max(m_lastEnd, source.end);
    m_state = State::Value;
    m_field = key;
    m_fieldIndex = fieldIndex(key);
    // ID has no field index and is handled apart. Any other name not in the field table is noted
    // with the list of known names. A repeated key is noted too, and its later value is skipped,
    // so the first value stays.
    if (key != QLatin1String("ID") && m_fieldIndex < 0) {
        note(m_keySpan, lineOf(mark),
             QStringLiteral("неизвестное поле «%1»; поля комнаты: %2")
                 .arg(key, questtable::fieldNames().join(QStringLiteral(", "))));
        m_skipValue = true;
    } else if (!m_seen.insert(key).second) {
        note(m_keySpan, lineOf(mark), QStringLiteral("поле «%1» в комнате повторяется").arg(key));
        m_skipValue = true;
    }
}

void RoomReader::placeScalar(const YAML::Mark& mark, const std::string& tag,
                             const std::string& value)
{
    // The parser gives only the decoded value, so its place in the text is found by rescanning
    // from the mark.
    const ScalarSource source = scanScalar(m_text, offsetOf(mark), m_keyColumn, false, m_flow);
    const TextSpan span{source.begin, source.end};
    const QString raw = storedText(value.data(), qsizetype(value.size()));
    QString text = raw;
    qsizetype scriptLength = raw.size();
    // The !lf and !crlf tags drop the value's final line break, and !crlf turns each line feed
    // into CR LF. scriptLength stays in raw units, so statement ranges still map back through the
    // scan.
    if (tag == kTagLf || tag == kTagCrLf) {
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
            --scriptLength;
        }
        if (tag == kTagCrLf)
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    } else if (tag != "?" && tag != "!" && tag != "tag:yaml.org,2002:str") {
        note(span, lineOf(mark),
             QStringLiteral("неизвестная метка «%1»: известны !lf и !crlf")
                 .arg(QString::fromStdString(tag)));
        m_state = State::Key;
        m_lastEnd = std::max(m_lastEnd, span.end);
        return;
    }
    setValue(mark, text, span);
    // Only script fields get statement places.
    if (m_fieldIndex < 0 || !isScriptField(m_fieldIndex))
        return;
    // Each statement's place: exact where this scan decodes the text as the parser did.
    const bool exact = source.decoded == raw;
    std::vector<TextSpan>& statements =
        m_place.fields[static_cast<size_t>(m_fieldIndex)].statements;
    // The ranges are in raw-value units, which match the scan's decoded units only when exact.
    // Otherwise each statement is given the whole value's span.
    for (const auto& [b, e] : statementRanges(QStringView(raw).left(scriptLength))) {
        if (exact) {
            // A block's last line break belongs to its text but not to the value as written:
            // a statement that ends with it ends where the value does.
            const auto [from, to] = source.sourceOf(b, e);
            statements.push_back({std::min(from, span.end), std::min(to, span.end)});
        } else {
            statements.push_back(span);
        }
    }
}

void RoomReader::setValue(const YAML::Mark& mark, const NullableText& value, TextSpan span)
{
    m_state = State::Key;
    m_lastEnd = std::max(m_lastEnd, span.end);
    // An ID must read back as exactly the same decimal text. "07", "+7", "7.0", "0" and a null are
    // all refused. A refused ID leaves m_hasId false, so endRoom gives the room the next ID.
    if (m_fieldIndex < 0) {
        bool ok = false;
        const qint64 id = value ? value->toLongLong(&ok) : 0;
        if (!ok || id <= 0 || QString::number(id) != *value) {
            note(span.size() > 0 ? span : lineSpan(m_text, lineOf(mark)), lineOf(mark),
                 QStringLiteral("ID должен быть целым числом больше нуля"));
            return;
        }
        m_key = id;
        m_hasId = true;
        m_place.id = span;
        return;
    }
    // The value goes into the room's field, and its key and value spans go into the room's places,
    // marking the field as written.
    fieldOf(m_room, m_fieldIndex) = value;
    FieldPlace& place = m_place.fields[static_cast<size_t>(m_fieldIndex)];
    place.present = true;
    place.key = m_keySpan;
    place.value = span;
}

} // namespace virn::textform
