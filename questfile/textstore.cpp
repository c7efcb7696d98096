#include "textstore.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace virn {

namespace {

// Characters per block: a few hundred rooms' worth. A longer text has a block of its own.
constexpr qsizetype kTextBlock = qsizetype(1) << 16;

// Decodes well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF) into
// `out`, which has room for `size` characters, and gives the number of characters; nothing at
// the first byte that is not well formed. Quest texts are
// Russian: two bytes a letter, which this decodes in a few steps where the general decoder sets up
// a conversion for each text.
std::optional<qsizetype> decodeWellFormed(const unsigned char* in, qsizetype size, char16_t* out)
{
    const auto continuation = [&](qsizetype at) { return at < size && (in[at] & 0xC0) == 0x80; };
    qsizetype written = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out[written++] = lead;
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (!continuation(i + 1))
                return std::nullopt;
            out[written++] = char16_t((lead & 0x1F) << 6 | (in[i + 1] & 0x3F));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (!continuation(i + 1) || !continuation(i + 2))
                return std::nullopt;
            const char32_t code =
                (lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F);
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                return std::nullopt;
            out[written++] = char16_t(code);
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
                return std::nullopt;
            const char32_t code = (lead & 0x07) << 18 | (in[i + 1] & 0x3F) << 12 |
                                  (in[i + 2] & 0x3F) << 6 | (in[i + 3] & 0x3F);
            if (code < 0x10000 || code > 0x10FFFF)
                return std::nullopt;
            // Four bytes give two UTF-16 units: never more units than bytes.
            out[written++] = QChar::highSurrogate(code);
            out[written++] = QChar::lowSurrogate(code);
            i += 4;
        } else {
            return std::nullopt;
        }
    }
    return written;
}

} // namespace

QString storedText(const char* bytes, qsizetype size)
{
    if (size <= 0)
        return QString::fromUtf8(bytes, size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes, size));
}

char16_t* TextStore::reserve(qsizetype size)
{
    if (size > m_left) {
        const qsizetype length = std::max(size, kTextBlock);
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(length)));
        m_free = m_blocks.back().get();
        m_left = length;
    }
    return m_free;
}

QString TextStore::commit(const char16_t* start, qsizetype size)
{
    m_free += size;
    m_left -= size;
    return QString::fromRawData(reinterpret_cast<const QChar*>(start), size);
}

QString TextStore::fromUtf8(const char* bytes, qsizetype size)
{
    if (size <= 0)
        return QString();
    // Never more characters than bytes.
    char16_t* const start = reserve(size);
    if (const auto length =
            decodeWellFormed(reinterpret_cast<const unsigned char*>(bytes), size, start))
        return commit(start, *length);
    // Anything else exactly as storedText() has it: one replacement character for each
    // stretch that is not UTF-8.
    const QString decoded = storedText(bytes, size);
    std::copy_n(reinterpret_cast<const char16_t*>(decoded.constData()), decoded.size(), start);
    return commit(start, decoded.size());
}

QString TextStore::number(qint64 value)
{
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return fromUtf8(digits.data(), result.ptr - digits.data());
}

} // namespace virn
