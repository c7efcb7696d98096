#include "textformreader.h"

namespace virn::textform {

ReadText readText(const QByteArray& text)
{
    ReadText read;
    try {
        read.quest = fromText(text);
        read.places.resize(read.quest.rooms.size());
    } catch (const TextError& e) {
        read.errors.push_back({TextSpan{}, e.message(), e.line()});
    }
    return read;
}

std::vector<TextSpan> roomEntries(const QByteArray&)
{
    return {};
}

ReadText readText(const QByteArray& text, TextSpan entries)
{
    return readText(text.mid(entries.begin, entries.size()));
}

int fieldIndex(QStringView)
{
    return -1;
}

QString fieldName(int)
{
    return {};
}

bool isScriptField(int index)
{
    return index >= 6;
}

} // namespace virn::textform
