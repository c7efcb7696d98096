// Prints the lower case that Qt gives every code point that it changes, one a line: the code
// point and the UTF-16 units of its lower case, in hexadecimal. The web runtime's test of its
// own lower-casing compares against this list.

#include <QString>

#include <cstdio>

int main()
{
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&cp, 1);
        const QString lower = text.toLower();
        if (lower == text)
            continue;
        std::printf("%X", unsigned(cp));
        for (const QChar unit : lower)
            std::printf(" %X", unsigned(unit.unicode()));
        std::printf("\n");
    }
    return 0;
}
