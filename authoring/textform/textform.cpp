#include "textform.h"

#include "questreading.h"
#include "questtable.h"
#include "temporaryquestfile.h"
#include "textstore.h"
#include "unclosedquote.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <utility>

namespace virn::textform {

namespace {

// Tags of block texts: the final line break of a block is the block's own, not the text's,
// and "!crlf" writes each CR LF of the text as one line break of the block.
const std::string kTagLf = "!lf";
const std::string kTagCrLf = "!crlf";

const QStringList& roomFields()
{
    static const QStringList fields = questtable::fieldNames().mid(1);
    return fields;
}

// --- A room's fields ------------------------------------------------------------------------

// Field f (0..kFieldCount - 1) of `room` after its `ID`.
const NullableText& fieldOf(const Room& room, size_t f)
{
    return *room.fields().at(f + 1);
}

// Field f (0..kFieldCount - 1) of `room` after its `ID`, to fill in: the room is not const.
NullableText& fieldOf(Room& room, size_t f)
{
    return const_cast<NullableText&>(fieldOf(std::as_const(room), f));
}

// The same key and the same fields: what the text form keeps of a room.
bool sameRoom(const Room& a, const Room& b)
{
    if (roomKey(a) != roomKey(b))
        return false;
    for (size_t f = 0; f < kFieldCount; ++f) {
        if (fieldOf(a, f) != fieldOf(b, f))
            return false;
    }
    return true;
}

bool sameRooms(const Quest& a, const Quest& b)
{
    return std::equal(a.rooms.begin(), a.rooms.end(), b.rooms.begin(), b.rooms.end(), sameRoom);
}

// --- Writing the text -----------------------------------------------------------------------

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
    if (loneCr || (lf && crlf))
        return Style::Quoted;
    // A block cannot end in a line break of its own, nor start its first line with a blank,
    // which would read as indentation.
    if (text.endsWith(QLatin1Char('\n')))
        return Style::Quoted;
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
        out << value->toStdString();
        return;
    case Style::Quoted:
        out << YAML::DoubleQuoted << value->toStdString();
        return;
    case Style::Escaped:
        out << YAML::EscapeNonAscii << YAML::DoubleQuoted << value->toStdString();
        return;
    case Style::BlockLf:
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
        for (int i = 0; i < kFieldCount; ++i) {
            const auto f = static_cast<size_t>(i);
            out << YAML::Key << roomFields().at(i).toStdString() << YAML::Value;
            emitValue(out, fieldOf(room, f), styles[r][f]);
        }
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
    if (!out.good())
        throw TextError(0, QStringLiteral("текст не удалось записать: %1")
                               .arg(QString::fromStdString(out.GetLastError())));
    QByteArray text(out.c_str(), static_cast<qsizetype>(out.size()));
    text += '\n';
    return text;
}

// --- Reading the text -----------------------------------------------------------------------

QString translateParserMessage(const std::string& message)
{
    struct Known
    {
        const char* english;
        const char* russian;
    };
    static const Known known[] = {
        {YAML::ErrorMsg::END_OF_MAP, "не найден конец набора полей: проверьте отступы"},
        {YAML::ErrorMsg::END_OF_MAP_FLOW, "не закрыта фигурная скобка «}»"},
        {YAML::ErrorMsg::END_OF_SEQ, "не найден конец списка: проверьте отступы"},
        {YAML::ErrorMsg::END_OF_SEQ_FLOW, "не закрыта квадратная скобка «]»"},
        {YAML::ErrorMsg::INVALID_ESCAPE, "неизвестная последовательность после «\\» в кавычках"},
        {YAML::ErrorMsg::INVALID_HEX, "неверный шестнадцатеричный код после «\\»"},
        {YAML::ErrorMsg::INVALID_UNICODE, "неверный код символа после «\\»"},
        {YAML::ErrorMsg::EOF_IN_SCALAR, "текст в кавычках не закрыт до конца файла"},
        {YAML::ErrorMsg::CHAR_IN_SCALAR, "недопустимый символ в тексте"},
        {YAML::ErrorMsg::DOC_IN_SCALAR, "строка «---» или «...» внутри текста"},
        {YAML::ErrorMsg::TAB_IN_INDENTATION, "табуляция в отступе: отступы делаются пробелами"},
        {YAML::ErrorMsg::FLOW_END, "лишняя закрывающая скобка"},
        {YAML::ErrorMsg::BLOCK_ENTRY, "элемент списка «- » здесь недопустим: проверьте отступы"},
        {YAML::ErrorMsg::MAP_KEY, "имя поля здесь недопустимо: проверьте отступы"},
        {YAML::ErrorMsg::MAP_VALUE, "двоеточие здесь недопустимо: возьмите текст в кавычки"},
        {YAML::ErrorMsg::CHAR_IN_BLOCK, "недопустимый символ после «|» или «>»"},
        {YAML::ErrorMsg::UNKNOWN_ANCHOR, "ссылка на неизвестную метку «&»"},
        {YAML::ErrorMsg::UNKNOWN_TOKEN, "непонятная разметка"},
    };
    for (const Known& k : known) {
        if (message.rfind(k.english, 0) == 0)
            return QString::fromUtf8(k.russian);
    }
    return QStringLiteral("нарушена разметка YAML");
}

int lineOf(const YAML::Mark& mark)
{
    return mark.is_null() ? 0 : mark.line + 1;
}

// Turns the parser's events into rooms; the text must be one list of rooms, each a set of
// fields whose values are texts or nulls.
class QuestReader : public YAML::EventHandler
{
public:
    Quest quest;
    int documents = 0;

    void OnDocumentStart(const YAML::Mark& mark) override
    {
        if (++documents > 1)
            fail(mark, QStringLiteral("в тексте больше одного документа («---»)"));
    }
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override
    {
        switch (m_state) {
        case State::Value:
            setValue(mark, std::nullopt);
            return;
        case State::Key:
            fail(mark, QStringLiteral("пустое имя поля"));
        case State::List:
            fail(mark, QStringLiteral("пустая комната: после «- » должны идти её поля"));
        default:
            fail(mark,
                 QStringLiteral("текст квеста — это список комнат, каждая начинается с «- »"));
        }
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override
    {
        fail(mark, QStringLiteral("ссылки «*» в тексте квеста не поддерживаются"));
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t,
                  const std::string& value) override
    {
        switch (m_state) {
        case State::Key:
            setKey(mark, value);
            return;
        case State::Value:
            setValue(mark, decode(mark, tag, value));
            return;
        case State::List:
            fail(mark, QStringLiteral("комната должна состоять из строк «поле: значение»"));
        default:
            fail(mark,
                 QStringLiteral("текст квеста — это список комнат, каждая начинается с «- »"));
        }
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override
    {
        if (m_state != State::Start)
            failNested(mark);
        m_state = State::List;
    }
    void OnSequenceEnd() override { m_state = State::Finished; }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override
    {
        if (m_state == State::Start)
            fail(mark,
                 QStringLiteral("текст квеста — это список комнат, каждая начинается с «- »"));
        if (m_state != State::List)
            failNested(mark);
        m_state = State::Key;
        m_room = Room{};
        m_key = 0;
        m_roomLine = lineOf(mark);
        m_seen.clear();
        m_hasId = false;
    }
    void OnMapEnd() override
    {
        if (!m_hasId)
            m_key = m_lastId + 1;
        if (!quest.rooms.empty() && m_key <= m_lastId)
            throw TextError(m_roomLine,
                            QStringLiteral("ID %1 не больше ID предыдущей комнаты (%2): номера "
                                           "комнат идут по возрастанию ID")
                                .arg(m_key)
                                .arg(m_lastId));
        m_lastId = m_key;
        m_room.number = quest.roomCount() + 1;
        m_room.id = QString::number(m_key);
        quest.rooms.push_back(std::move(m_room));
        m_state = State::List;
    }

    bool finished() const { return m_state == State::Finished; }

private:
    enum class State
    {
        Start,
        List,
        Key,
        Value,
        Finished,
    };

    [[noreturn]] static void fail(const YAML::Mark& mark, const QString& message)
    {
        throw TextError(lineOf(mark), message);
    }
    [[noreturn]] void failNested(const YAML::Mark& mark) const
    {
        if (m_state == State::Value)
            fail(mark, QStringLiteral("значение поля «%1» должно быть текстом, а не списком или "
                                      "набором полей")
                           .arg(m_field));
        fail(mark, QStringLiteral("комната должна состоять из строк «поле: значение»"));
    }

    void setKey(const YAML::Mark& mark, const std::string& value)
    {
        const QString key = QString::fromStdString(value);
        if (key != QLatin1String("ID") && !roomFields().contains(key))
            fail(mark, QStringLiteral("неизвестное поле «%1»; поля комнаты: ID, %2")
                           .arg(key, roomFields().join(QStringLiteral(", "))));
        if (!m_seen.insert(key).second)
            fail(mark, QStringLiteral("поле «%1» в комнате повторяется").arg(key));
        m_field = key;
        m_state = State::Value;
    }

    NullableText decode(const YAML::Mark& mark, const std::string& tag, const std::string& value)
    {
        QString text = storedText(value.data(), qsizetype(value.size()));
        if (tag == kTagLf || tag == kTagCrLf) {
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            if (tag == kTagCrLf)
                text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        } else if (tag != "?" && tag != "!" && tag != "tag:yaml.org,2002:str") {
            fail(mark, QStringLiteral("неизвестная метка «%1»: известны !lf и !crlf")
                           .arg(QString::fromStdString(tag)));
        }
        return text;
    }

    void setValue(const YAML::Mark& mark, const NullableText& value)
    {
        m_state = State::Key;
        if (m_field == QLatin1String("ID")) {
            bool ok = false;
            const qint64 id = value ? value->toLongLong(&ok) : 0;
            if (!ok || id <= 0 || QString::number(id) != *value)
                fail(mark, QStringLiteral("ID должен быть целым числом больше нуля"));
            m_key = id;
            m_hasId = true;
            return;
        }
        fieldOf(m_room, static_cast<size_t>(roomFields().indexOf(m_field))) = value;
    }

    State m_state = State::Start;
    Room m_room;
    qint64 m_key = 0; ///< the room's key, its `ID`
    int m_roomLine = 0;
    bool m_hasId = false;
    qint64 m_lastId = 0;
    QString m_field;
    std::set<QString> m_seen;
};

// The line of the first byte that is not UTF-8, or 0.
int firstBadUtf8Line(const QByteArray& text)
{
    QStringDecoder whole(QStringDecoder::Utf8);
    (void)QString(whole(text));
    if (!whole.hasError())
        return 0;
    int line = 1;
    for (const QByteArray& part : text.split('\n')) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)QString(decoder(part));
        if (decoder.hasError())
            return line;
        ++line;
    }
    return line;
}

QString unclosedQuoteMessage(const QuoteSpan& quote, const TextError& error)
{
    const int end = quote.closed > 0 ? quote.closed : error.line();
    QString text = QStringLiteral("кавычка не закрыта в этой строке: текст в кавычках тянется "
                                  "до строки %1")
                       .arg(end);
    text += end == error.line() ? QStringLiteral(", где")
                                : QStringLiteral(", а в строке %1").arg(error.line());
    return text + QStringLiteral(" нарушается разметка (%1)").arg(error.message());
}

} // namespace

TextError::TextError(int line, QString message)
    : m_line(line), m_message(std::move(message)),
      m_what(QStringLiteral("%1: %2").arg(line).arg(m_message).toStdString())
{}

qint64 roomKey(const Room& room)
{
    return room.id ? room.id->toLongLong() : 0;
}

Quest readQuestFile(const QString& path)
{
    Quest quest = readQuest(path, Stories::Whole);
    // The store gives an Access file's own `ID`s; its conversion numbers the rooms anew.
    if (questtable::detectFormat(QFileInfo(path).absoluteFilePath()) !=
        questtable::FileFormat::Sqlite) {
        for (Room& room : quest.rooms)
            room.id = QString::number(room.number);
    }
    return quest;
}

QByteArray toText(const Quest& quest)
{
    Styles styles(quest.rooms.size());
    for (size_t r = 0; r < quest.rooms.size(); ++r) {
        for (size_t f = 0; f < kFieldCount; ++f)
            styles[r][f] = chooseStyle(fieldOf(quest.rooms[r], f));
    }
    // The text is read back as import reads it; a field that would not come back exactly is
    // written with escapes instead.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray text = emitQuest(quest, styles);
        Quest back;
        try {
            back = fromText(text);
        } catch (const TextError&) {
            back.rooms.clear();
        }
        if (sameRooms(back, quest))
            return text;
        for (size_t r = 0; r < quest.rooms.size(); ++r) {
            for (size_t f = 0; f < kFieldCount; ++f) {
                const bool same = r < back.rooms.size() &&
                                  fieldOf(back.rooms[r], f) == fieldOf(quest.rooms[r], f) &&
                                  roomKey(back.rooms[r]) == roomKey(quest.rooms[r]);
                if (!same)
                    styles[r][f] = styles[r][f] == Style::Quoted ? Style::Escaped : Style::Quoted;
            }
        }
    }
    throw TextError(0, QStringLiteral("квест не удалось записать так, чтобы текст читался "
                                      "обратно без изменений"));
}

Quest fromText(const QByteArray& text)
{
    if (const int line = firstBadUtf8Line(text))
        throw TextError(line, QStringLiteral("текст не в кодировке UTF-8"));
    std::istringstream stream(text.toStdString());
    QuestReader reader;
    try {
        try {
            YAML::Parser parser(stream);
            while (parser.HandleNextDocument(reader)) {
            }
        } catch (const YAML::ParserException& e) {
            throw TextError(lineOf(e.mark), translateParserMessage(e.msg));
        } catch (const YAML::Exception& e) {
            throw TextError(lineOf(e.mark), translateParserMessage(e.msg));
        }
    } catch (const TextError& e) {
        // The parser fails where a text whose closing quote was forgotten ends, lines below.
        if (const QuoteSpan quote = unclosedQuote(text, e.line()); quote.opened > 0)
            throw TextError(quote.opened, unclosedQuoteMessage(quote, e));
        throw;
    }
    if (const QuoteSpan quote = unclosedQuote(text, 0); quote.opened > 0)
        throw TextError(quote.opened, QStringLiteral("кавычка не закрыта: текст в кавычках "
                                                     "тянется до конца файла"));
    if (!reader.finished())
        throw TextError(0, QStringLiteral("в тексте нет списка комнат"));
    return std::move(reader.quest);
}

void writeQuestFile(const Quest& quest, const QString& path, bool overwrite)
{
    TemporaryQuestFile file(path, overwrite ? TemporaryQuestFile::Placement::Replace
                                            : TemporaryQuestFile::Placement::NoReplace);
    std::array<NullableText, kFieldCount> fields;
    for (const Room& room : quest.rooms) {
        for (size_t f = 0; f < kFieldCount; ++f)
            fields[f] = fieldOf(room, f);
        file.addRoom(roomKey(room), fields);
    }
    file.commit();
}

} // namespace virn::textform
