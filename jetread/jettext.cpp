/*
 * Converts the file's texts to UTF-16 and compares names. glib handles UTF-8 and case folding,
 * iconv decodes Jet 3 code pages, and ucs2Text unpacks Jet 4's plain or compressed UCS-2. The
 * decoders write into a caller's string, so one buffer serves every field.
 */
#include "jettext.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace virn::jetextract {

Text latin1(std::string_view s)
{
    return Text(s.begin(), s.end());
}

Text decimal(std::uint64_t n)
{
    return latin1(std::to_string(n));
}

Text onPage(std::u16string_view what, std::uint64_t page)
{
    return Text(what) + u" на странице " + decimal(page);
}

Text fromUtf8(std::string_view s)
{
    glong units = 0;
    gunichar2* converted = g_utf8_to_utf16(s.data(), glong(s.size()), nullptr, &units, nullptr);
    // Input that is not valid UTF-8 falls back to widening each byte.
    if (!converted)
        return latin1(s);
    Text text(reinterpret_cast<const char16_t*>(converted), size_t(units));
    g_free(converted);
    return text;
}

std::string caseFolded(const Text& text)
{
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                  glong(text.size()), nullptr, nullptr, nullptr);
    if (!utf8)
        return {};
    gchar* folded = g_utf8_casefold(utf8, -1);
    std::string result = folded ? folded : "";
    g_free(folded);
    g_free(utf8);
    return result;
}

std::string caseFolded(std::string_view utf8)
{
    gchar* folded = g_utf8_casefold(utf8.data(), gssize(utf8.size()));
    std::string result = folded ? folded : "";
    g_free(folded);
    return result;
}

bool isAsciiName(const Text& name, std::string_view ascii)
{
    // Only A to Z fold, and the lengths compare UTF-16 units against bytes; any other unit must
    // match exactly.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return name.size() == ascii.size() &&
           std::equal(name.begin(), name.end(), ascii.begin(), [&](char16_t a, char b) {
               return lower(a) == lower(char16_t(static_cast<unsigned char>(b)));
           });
}

CodePageText::CodePageText(int codePage)
{
    // A code page of zero or less means 1252, and 1252 is tried again if iconv rejects the named
    // one.
    const std::string name = "CP" + std::to_string(codePage > 0 ? codePage : 1252);
    m_convert = iconv_open("UTF-16LE", name.c_str());
    if (m_convert == iconv_t(-1))
        m_convert = iconv_open("UTF-16LE", "CP1252");
}

CodePageText::~CodePageText()
{
    if (m_convert != iconv_t(-1))
        iconv_close(m_convert);
}

void CodePageText::decode(Bytes bytes, Text& out)
{
    // With no converter at all, each byte widens to the character of the same number.
    if (m_convert == iconv_t(-1)) {
        out.assign(bytes.begin(), bytes.end());
        return;
    }
    // Resets any shift state the previous field left in the converter.
    iconv(m_convert, nullptr, nullptr, nullptr, nullptr);
    // Two units a byte plus two spare: 3 bytes get 8 units (16 bytes), and if 3 come out, 10 bytes
    // remain and the resize keeps (16 - 10) / 2 = 3.
    out.assign(bytes.size() * 2 + 2, u'\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    size_t inLeft = bytes.size();
    char* to = reinterpret_cast<char*>(out.data());
    size_t toLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        if (iconv(m_convert, &in, &inLeft, &to, &toLeft) != size_t(-1))
            break;
        // For any other failure, the byte at the stop is written as U+FFFD and skipped, and
        // conversion resumes after it.
        if (errno == E2BIG || toLeft < sizeof(char16_t))
            break;
        // A byte the code page leaves undefined.
        const char16_t replacement = 0xfffd;
        std::memcpy(to, &replacement, sizeof replacement);
        to += sizeof replacement;
        toLeft -= sizeof replacement;
        ++in;
        --inLeft;
    }
    out.resize((out.size() * sizeof(char16_t) - toLeft) / sizeof(char16_t));
}

void ucs2Text(Bytes bytes, Text& text)
{
    text.clear();
    // For example, FF FE 41 42 00 10 04 gives A and B, then the 00 switches modes and 10 04 gives
    // U+0410.
    if (bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) {
        text.reserve(bytes.size());
        bool compressed = true;
        for (size_t i = 2; i < bytes.size();) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.push_back(char16_t(bytes[i]));
                ++i;
            } else if (i + 1 < bytes.size()) {
                text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
                i += 2;
            } else {
                // A lone last byte in two-byte mode is dropped.
                break;
            }
        }
        return;
    }
    text.resize(bytes.size() / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(u16(&bytes[i * 2]));
}

} // namespace virn::jetextract
