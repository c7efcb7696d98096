#pragma once

#include "jetbytes.h"

#include <iconv.h>
#include <string>
#include <string_view>

// The texts of a Jet file: names and values as UTF-16, decoded from the file's code page or
// its UCS-2, and compared whatever their case as Jet compares them.
namespace virn::jetextract {

using Text = std::u16string;

Text latin1(std::string_view s);
Text decimal(std::uint64_t n);
/// `what` followed by the page it was found on, for the detail of a damage.
Text onPage(std::u16string_view what, std::uint64_t page);
/// UTF-8 as UTF-16; bytes that are no UTF-8 count as Latin-1.
Text fromUtf8(std::string_view s);

/// The text folded for comparing names whatever their case, as Jet compares them.
std::string caseFolded(const Text& text);
std::string caseFolded(std::string_view utf8);

/// True for `name` spelt as the ASCII `ascii` whatever the case of its letters.
bool isAsciiName(const Text& name, std::string_view ascii);

// Jet 3 text in the code page that the file's header names (1251 for Cyrillic files). Our own:
// libmdb converts to UTF-8 through a buffer of fixed size and drops bytes it cannot convert.
class CodePageText
{
public:
    explicit CodePageText(int codePage);
    ~CodePageText();
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    // The text goes into `out`, whose memory serves field after field.
    void decode(Bytes bytes, Text& out);

private:
    iconv_t m_convert = iconv_t(-1);
};

// Jet 4 text is UCS-2, or after the marker FF FE the compressed form: one byte a character,
// with each 00 byte switching to two bytes a character and back. Our own for the reason of
// CodePageText, and because libmdb takes the UTF-16 text through UTF-8 to give it back.
// The text goes into `text`, whose memory serves field after field.
void ucs2Text(Bytes bytes, Text& text);

} // namespace virn::jetextract
