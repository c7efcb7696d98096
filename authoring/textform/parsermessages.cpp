/*
 * Turns the YAML parser's English error messages into Russian ones for a quest author, and builds
 * the message for a quoted text whose missing closing quote breaks the parse further down.
 */
#include "parsermessages.h"

#include <yaml-cpp/exceptions.h>

namespace virn::textform {

// Matches by prefix, since the parser's message may carry more text after the known part. The
// first entry whose English text starts the message wins. A message that matches no entry gets the
// general message that the YAML markup is broken.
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

QString unclosedQuoteMessage(const QuoteSpan& quote, int failedLine, const QString& failure)
{
    const int end = quote.closed > 0 ? quote.closed : failedLine;
    QString text = QStringLiteral("кавычка не закрыта в этой строке: текст в кавычках тянется "
                                  "до строки %1")
                       .arg(end);
    text += end == failedLine ? QStringLiteral(", где")
                              : QStringLiteral(", а в строке %1").arg(failedLine);
    return text + QStringLiteral(" нарушается разметка (%1)").arg(failure);
}

} // namespace virn::textform
