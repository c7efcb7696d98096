#include "textstore.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <vector>

using virn::TextStore;

TEST(TextStore, DecodesAsQStringFromUtf8ButKeepsALeadingFeff)
{
    const char* const cases[] = {
        "",
        "% 12",
        "Комната 7",
        "€ и 漢字",
        "\xF0\x9F\x97\x9D ключ",       // four bytes: a pair of surrogates
        "\xF4\x8F\xBF\xBF",            // U+10FFFF, the last
        "\xEF\xBF\xBF\xEF\xB7\x90",    // non-characters are characters too
        "\xEF\xBB\xBF\xD1\x81 меткой", // U+FEFF at the start is kept, as stored
        "метка \xEF\xBB\xBF внутри",   // and kept inside
        "\xC0\xAF",                    // an overlong slash
        "\xE0\x80\xAF",                // another
        "\xED\xA0\x80",                // a surrogate in UTF-8
        "\xF4\x90\x80\x80",            // above U+10FFFF
        "обрыв \xD0",                  // a sequence cut at the end
        "\xE2\x82 обрыв в середине",
        "\x80\xBF лишние продолжения",
        "\xFF\xFE",
        "латиница-1: caf\xE9",
    };
    TextStore texts;
    for (const char* bytes : cases) {
        const qsizetype size = qsizetype(std::strlen(bytes));
        // QString::fromUtf8 drops U+FEFF at the start as a byte order mark; a quest keeps it.
        const bool feff = std::strncmp(bytes, "\xEF\xBB\xBF", 3) == 0;
        const QString expected = feff ? QChar(0xFEFF) + QString::fromUtf8(bytes + 3, size - 3)
                                      : QString::fromUtf8(bytes, size);
        const QString decoded = texts.fromUtf8(bytes, size);
        EXPECT_EQ(decoded, expected) << bytes;
        EXPECT_EQ(decoded.size(), expected.size()) << bytes;
        EXPECT_EQ(virn::storedText(bytes, size), expected) << bytes;
    }
    EXPECT_EQ(texts.number(-42), QStringLiteral("-42"));
    EXPECT_EQ(texts.number(9223372036854775807), QStringLiteral("9223372036854775807"));
}

TEST(TextStore, TextsStayAfterManyMore)
{
    // Far more characters than one block holds, and one text longer than a block.
    TextStore texts;
    const QByteArray longText = QByteArray("ё").repeated(100000);
    std::vector<QString> kept;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray bytes = QStringLiteral("Комната %1").arg(i).toUtf8();
        kept.push_back(texts.fromUtf8(bytes.constData(), bytes.size()));
        if (i == 10000)
            kept.push_back(texts.fromUtf8(longText.constData(), longText.size()));
    }
    EXPECT_EQ(kept[0], QStringLiteral("Комната 0"));
    EXPECT_EQ(kept[10001], QString::fromUtf8(longText));
    EXPECT_EQ(kept.back(), QStringLiteral("Комната 19999"));
}
