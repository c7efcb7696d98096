#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace virn {

/// The text that a quest file stores as the UTF-8 bytes `bytes`: each stretch that is not UTF-8
/// one replacement character, as QString::fromUtf8 has it, but a leading U+FEFF kept as the
/// character it is (fromUtf8 drops it as a byte order mark).
QString storedText(const char* bytes, qsizetype size);

/// The characters of the texts of a quest read from a file, in blocks that never move. A
/// room's text read this way refers to its characters here (QString::fromRawData), which
/// saves an allocation for each of the hundreds of thousands of fields of a large quest.
class TextStore
{
public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    /// The text of UTF-8 bytes, decoded as storedText() decodes them; empty for none.
    QString fromUtf8(const char* bytes, qsizetype size);
    /// The decimal text of a whole number, as QString::number gives it.
    QString number(qint64 value);

private:
    // Space for `size` more characters, in the current block or a new one.
    char16_t* reserve(qsizetype size);
    // Keeps the first `size` characters at `start`, which reserve() gave.
    QString commit(const char16_t* start, qsizetype size);

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t* m_free = nullptr;
    qsizetype m_left = 0;
};

} // namespace virn
