#include "jetextract.h"

#include "jetmessage.h"
#include "jetsignature.h"

// glib first: mdbtools.h includes it inside extern "C", where glib's C++ parts cannot stand.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <utility>

namespace virn::jetextract {

namespace {

// How libmdb is used here: it opens the file (header, page decryption, code page) and parses
// table definitions. Finding the table, walking its pages, cutting rows into fields and
// following long values is done below, with every offset checked against the page and the
// file: libmdb's row readers (mdb_fetch_row, mdb_crack_row, mdb_memo_to_string) trust the
// offsets they find, bind every field to a buffer of fixed size and, bound, give a null field
// as an empty text. Each piece of our own below says what libmdb does there instead.

using Text = std::u16string;

// What makes the file unreadable; it becomes error 3049 with this detail.
struct Damage
{
    Text detail;
};

struct TableMissing
{
};

[[noreturn]] void damaged(Text detail)
{
    throw Damage{std::move(detail)};
}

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

// UTF-8 as UTF-16; bytes that are no UTF-8 count as Latin-1.
Text fromUtf8(std::string_view s)
{
    glong units = 0;
    gunichar2* converted = g_utf8_to_utf16(s.data(), glong(s.size()), nullptr, &units, nullptr);
    if (!converted)
        return latin1(s);
    Text text(reinterpret_cast<const char16_t*>(converted), size_t(units));
    g_free(converted);
    return text;
}

// The text folded for comparing names whatever their case, as Jet compares them.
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

// True for `name` spelt as the ASCII `ascii` whatever the case of its letters.
bool isAsciiName(const Text& name, std::string_view ascii)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return name.size() == ascii.size() &&
           std::equal(name.begin(), name.end(), ascii.begin(), [&](char16_t a, char b) {
               return lower(a) == lower(char16_t(static_cast<unsigned char>(b)));
           });
}

using Bytes = std::span<const std::uint8_t>;
using Page = std::vector<std::uint8_t>;

std::uint16_t u16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t u64(const std::uint8_t* p)
{
    return std::uint64_t(u32(p)) | std::uint64_t(u32(p + 4)) << 32;
}

constexpr std::uint8_t kDataPage = 0x01;
constexpr std::uint8_t kDefinitionPage = 0x02;
constexpr std::uint8_t kUsageMapPage = 0x05;
constexpr std::uint64_t kCatalogPage = 2; // the definition of MSysObjects
constexpr std::uint16_t kRowOffsetMask = 0x1fff;
// Our own: libmdb's row walk skips only rows flagged deleted and so also reads, where the row
// was moved, the pointer left in its place as a row of data.
constexpr std::uint16_t kDeletedRow = 0x8000; // deleted, or moved and reached through its pointer
constexpr std::uint16_t kMovedRow = 0x4000;   // holds a pointer to the row's data on another page
constexpr int kMaxMoveHops = 8;
constexpr size_t kLongValueHeader = 12;

struct MdbCloser
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableDefFree
{
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// Bounds the memory a file can make the reader and its caller use: every row and every field,
// null or not, is charged what it costs the caller, and its text twice its bytes (a text is
// UTF-16). A hostile file may point many fields at the same data or pack its pages with empty
// rows; a real one costs well below the bound.
class Budget
{
public:
    explicit Budget(size_t imageSize) : m_left(jetmessage::memoryLimit(imageSize)) {}
    void take(size_t bytes)
    {
        if (bytes > m_left)
            damaged(u"данных больше, чем может вместить файл");
        m_left -= bytes;
    }

private:
    size_t m_left;
};

// Jet 3 text in the code page that the file's header names (1251 for Cyrillic files). Our own:
// libmdb converts to UTF-8 through a buffer of fixed size and drops bytes it cannot convert.
class CodePageText
{
public:
    explicit CodePageText(int codePage)
    {
        const std::string name = "CP" + std::to_string(codePage > 0 ? codePage : 1252);
        m_convert = iconv_open("UTF-16LE", name.c_str());
        if (m_convert == iconv_t(-1))
            m_convert = iconv_open("UTF-16LE", "CP1252");
    }
    ~CodePageText()
    {
        if (m_convert != iconv_t(-1))
            iconv_close(m_convert);
    }
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    // The text goes into `out`, whose memory serves field after field.
    void decode(Bytes bytes, Text& out)
    {
        if (m_convert == iconv_t(-1)) {
            out.assign(bytes.begin(), bytes.end());
            return;
        }
        iconv(m_convert, nullptr, nullptr, nullptr, nullptr);
        out.assign(bytes.size() * 2 + 2, u'\0');
        char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        size_t inLeft = bytes.size();
        char* to = reinterpret_cast<char*>(out.data());
        size_t toLeft = out.size() * sizeof(char16_t);
        while (inLeft > 0) {
            if (iconv(m_convert, &in, &inLeft, &to, &toLeft) != size_t(-1))
                break;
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

private:
    iconv_t m_convert = iconv_t(-1);
};

// Jet 4 text is UCS-2, or after the marker FF FE the compressed form: one byte a character,
// with each 00 byte switching to two bytes a character and back. Our own for the reason of
// CodePageText, and because libmdb takes the UTF-16 text through UTF-8 to give it back.
// The text goes into `text`, whose memory serves field after field.
void ucs2Text(Bytes bytes, Text& text)
{
    text.clear();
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
                break;
            }
        }
        return;
    }
    text.resize(bytes.size() / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(u16(&bytes[i * 2]));
}

// Numbers as the shortest text that reads back the same, in the C locale whatever the
// program's: libmdb prints them with printf in the locale's format.
template <typename Number> Text shortest(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return latin1(std::string_view(buffer, size_t(result.ptr - buffer)));
}

// A whole number scaled by 10^scale, as decimal text ("-12.3400" for -123400 at scale 4).
Text scaledDecimal(bool negative, unsigned __int128 magnitude, int scale)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        if (digits.size() <= size_t(scale))
            digits.insert(0, size_t(scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - size_t(scale), 1, '.');
    }
    return latin1(negative ? "-" + digits : digits);
}

Text currency(std::int64_t value)
{
    const bool negative = value < 0;
    const auto magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    Text text = scaledDecimal(negative, magnitude, 4);
    while (text.ends_with(u'0'))
        text.pop_back();
    if (text.ends_with(u'.'))
        text.pop_back();
    return text;
}

// Our own: libmdb prints dates with strftime in the locale's format.
// A date is days since 1899-12-30; the fraction, whatever the sign, is the time of day, shown
// to the nearest second. Years before 1 count as the proleptic Gregorian calendar does, without
// a year 0.
Text dateTime(double days)
{
    using namespace std::chrono;
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return shortest(days);
    const double whole = std::trunc(days);
    const auto msecs = std::int64_t(std::llround(std::fabs(days - whole) * 86400.0)) * 1000;
    const std::int64_t carry = msecs / 86400000; // the time rounded up to a whole day
    const year_month_day date{sys_days{year{1899} / December / 30} +
                              std::chrono::days{std::int64_t(whole) + (days < 0 ? -carry : carry)}};
    int y = int(date.year());
    if (y <= 0)
        --y;
    const auto seconds = int(msecs % 86400000 / 1000);
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%s%04d-%02u-%02u %02d:%02d:%02d", y < 0 ? "-" : "",
                      std::abs(y), unsigned(date.month()), unsigned(date.day()), seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    return latin1(std::string_view(buffer, size_t(std::max(length, 0))));
}

// Our own: libmdb's format of a replication ID groups the last eight bytes as one.
Text guid(Bytes b)
{
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                      unsigned(u32(&b[0])), unsigned(u16(&b[4])), unsigned(u16(&b[6])), b[8], b[9],
                      b[10], b[11], b[12], b[13], b[14], b[15]);
    return latin1(std::string_view(buffer, size_t(std::max(length, 0))));
}

Text hex(Bytes bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    Text text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text.push_back(char16_t(kDigits[b >> 4]));
        text.push_back(char16_t(kDigits[b & 15]));
    }
    return text;
}

// The fixed size of a column's values; 0 where the type has none.
size_t typeSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    default:
        return 0;
    }
}

struct Column
{
    Text name;
    int type = 0;
    bool fixed = false;
    unsigned number = 0;   // its bit in a row's null mask
    unsigned varIndex = 0; // its slot in a row's table of variable offsets
    size_t fixedOffset = 0;
    size_t size = 0;
    int scale = 0;
};

// One field of a row: absent means null; a boolean's value is its null-mask bit.
struct Field
{
    bool present = false;
    Bytes bytes;
};

// A table definition as libmdb parses it, with the catalog entry it points to.
struct Definition
{
    std::unique_ptr<MdbCatalogEntry> entry;
    std::unique_ptr<MdbTableDef, TableDefFree> table;
    std::vector<Column> columns;
    bool hasVarColumns = false;

    std::uint32_t page() const { return std::uint32_t(entry->table_pg); }
    int column(std::string_view name) const
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (isAsciiName(columns[i].name, name))
                return int(i);
        }
        return -1;
    }
};

// The message that extractTable() returns (see jetmessage.h).
class MessageWriter
{
public:
    explicit MessageWriter(size_t expected = 0)
    {
        m_bytes.reserve(expected);
        m_bytes.append(jetmessage::kStart, jetmessage::kMarkerSize);
    }
    void number(std::uint32_t n) { m_bytes.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void string(const Text& s)
    {
        number(std::uint32_t(s.size()));
        m_bytes.append(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t));
    }
    void string(const std::optional<Text>& s)
    {
        if (s)
            string(*s);
        else
            number(jetmessage::kNullString);
    }
    // A number written later, by fill().
    size_t placeholder()
    {
        number(0);
        return m_bytes.size() - sizeof(std::uint32_t);
    }
    void fill(size_t at, std::uint32_t n) { std::memcpy(m_bytes.data() + at, &n, sizeof n); }
    std::string finish()
    {
        m_bytes.append(jetmessage::kEnd, jetmessage::kMarkerSize);
        return std::move(m_bytes);
    }

private:
    std::string m_bytes;
};

std::string errorMessage(std::uint32_t status, const Text& detail)
{
    MessageWriter message;
    message.number(status);
    message.string(detail);
    return message.finish();
}

struct RowSlot
{
    size_t start = 0;
    size_t end = 0;
    std::uint16_t flags = 0;
};

class Reader
{
public:
    Reader(MdbHandle* mdb, const std::uint8_t* image, size_t imageSize)
        : m_mdb(mdb), m_image(image), m_jet4(mdb->f->jet_version == MDB_VER_JET4),
          m_pageSize(size_t(mdb->fmt->pg_size)), m_rowCountOffset(mdb->fmt->row_count_offset),
          m_pageCount(imageSize / m_pageSize), m_budget(imageSize), m_codePage(mdb->f->code_page)
    {}

    // Writes the table `tableName` into `message`: its columns (those of `fields` when given),
    // then its rows.
    void read(std::string_view tableName, const std::vector<std::string>& fields,
              MessageWriter& message)
    {
        const Definition table = definition(findTable(caseFolded(tableName)));
        std::vector<size_t> chosen;
        if (fields.empty()) {
            for (size_t i = 0; i < table.columns.size(); ++i)
                chosen.push_back(i);
        } else {
            std::vector<ColumnType> types;
            for (const Column& column : table.columns)
                types.push_back({column.name, column.type});
            Text bad;
            if (!chooseColumns(types, fields, chosen, bad))
                damaged(u"поле «" + bad + u"» не текстовое");
        }
        message.number(std::uint32_t(chosen.size()));
        for (const size_t i : chosen)
            message.string(table.columns[i].name);
        const size_t rowCount = message.placeholder();
        std::uint32_t rows = 0;
        scan(table, [&](const std::vector<Field>& row) {
            m_budget.take(jetmessage::kRowCost);
            for (const size_t i : chosen) {
                if (valueInto(table.columns[i], row[i], m_text))
                    message.string(m_text);
                else
                    message.number(jetmessage::kNullString);
            }
            ++rows;
        });
        message.fill(rowCount, rows);
    }

private:
    // Page `number`, read in place from the file's image: libmdb would only copy it. Only
    // the pages of an encoded file are read through libmdb, which decodes them; they are kept
    // for the next asks, at most the file's size.
    Bytes page(std::uint64_t number)
    {
        if (number >= m_pageCount)
            damaged(u"страница " + decimal(number) + u" за пределами файла");
        if (m_mdb->f->db_key == 0)
            return Bytes(m_image + number * m_pageSize, m_pageSize);
        Page& decoded = m_decodedPages[number];
        if (decoded.empty()) {
            if (mdb_read_alt_pg(m_mdb, number) != ssize_t(m_pageSize))
                damaged(u"страница " + decimal(number) + u" за пределами файла");
            decoded.assign(m_mdb->alt_pg_buf, m_mdb->alt_pg_buf + m_pageSize);
        }
        return decoded;
    }

    // The catalog's entry of type table named `name`: its definition page.
    std::uint64_t findTable(const std::string& foldedName)
    {
        const Definition catalog = definition(kCatalogPage);
        const int id = catalog.column("Id");
        const int objectName = catalog.column("Name");
        const int type = catalog.column("Type");
        if (id < 0 || objectName < 0 || type < 0 ||
            catalog.columns[size_t(id)].type != MDB_LONGINT ||
            catalog.columns[size_t(type)].type != MDB_INT ||
            catalog.columns[size_t(objectName)].type != MDB_TEXT)
            damaged(u"неверный системный каталог");
        std::optional<std::uint64_t> found;
        scan(catalog, [&](const std::vector<Field>& fields) {
            if (found || !fields[size_t(id)].present || !fields[size_t(type)].present)
                return;
            const auto objectType = std::int16_t(u16(fields[size_t(type)].bytes.data()));
            if ((objectType & 0x7f) != MDB_TABLE)
                return;
            const auto text =
                value(catalog.columns[size_t(objectName)], fields[size_t(objectName)]);
            if (text && caseFolded(*text) == foldedName)
                found = u32(fields[size_t(id)].bytes.data()) & 0x00ffffff;
        });
        if (!found)
            throw TableMissing{};
        return *found;
    }

    // Checks that the definition at `first` holds, within its chain of pages, everything
    // libmdb's parser reads from it (the column entries and names): that parser follows the
    // lengths it finds without asking where the definition ends.
    void checkDefinitionLength(std::uint64_t first)
    {
        const MdbFormatConstants& fmt = *m_mdb->fmt;
        std::vector<std::uint8_t> bytes;
        std::set<std::uint64_t> seen;
        for (std::uint64_t number = first; number != 0 && seen.insert(number).second;) {
            if (number >= m_pageCount)
                break;
            const Bytes definitionPage = page(number);
            if (definitionPage[0] != kDefinitionPage)
                break;
            bytes.insert(bytes.end(), definitionPage.begin() + (number == first ? 0 : 8),
                         definitionPage.end());
            number = u32(&definitionPage[4]);
        }
        if (bytes.empty())
            damaged(u"нет описания таблицы на странице " + decimal(first));
        const std::uint64_t columns = u16(&bytes[fmt.tab_num_cols_offset]);
        const std::uint64_t indexes = u32(&bytes[fmt.tab_num_ridxs_offset]);
        std::uint64_t position = fmt.tab_cols_start_offset + indexes * fmt.tab_ridx_entry_size +
                                 columns * fmt.tab_col_entry_size;
        const std::uint64_t lengthSize = m_jet4 ? 2 : 1;
        std::uint64_t names = 0;
        for (; names < columns && position + lengthSize <= bytes.size(); ++names) {
            const std::uint8_t* length = &bytes[size_t(position)];
            position += lengthSize + (m_jet4 ? u16(length) : *length);
        }
        if (names < columns || position > bytes.size())
            damaged(u"описание таблицы на странице " + decimal(first) +
                    u" выходит за свои страницы");
    }

    Definition definition(std::uint64_t number)
    {
        if (number == 0 || number >= m_pageCount)
            damaged(u"описание таблицы за пределами файла");
        checkDefinitionLength(number);
        Definition result;
        result.entry = std::make_unique<MdbCatalogEntry>();
        result.entry->mdb = m_mdb;
        result.entry->object_type = MDB_TABLE;
        result.entry->table_pg = number;
        result.table.reset(mdb_read_table(result.entry.get()));
        if (!result.table || !mdb_read_columns(result.table.get()) ||
            result.table->columns->len != result.table->num_cols)
            damaged(u"неверное описание таблицы на странице " + decimal(number));
        for (guint i = 0; i < result.table->columns->len; ++i) {
            const auto* col =
                static_cast<const MdbColumn*>(g_ptr_array_index(result.table->columns, i));
            Column column;
            column.name =
                fromUtf8(std::string_view(col->name, strnlen(col->name, sizeof col->name)));
            column.type = col->col_type;
            column.fixed = col->is_fixed;
            column.number = unsigned(col->col_num);
            column.varIndex = col->var_col_num;
            column.fixedOffset = size_t(std::max(col->fixed_offset, 0));
            column.size = size_t(std::max(col->col_size, 0));
            column.scale = col->col_scale;
            result.columns.push_back(column);
        }
        result.hasVarColumns = result.table->num_var_cols > 0;
        return result;
    }

    // Our own: libmdb's walk of the usage map reads map pages without checking their type.
    // The table's data pages in ascending order, from its usage map: either a bitmap of pages
    // from a start page (type 0) or a list of map pages, each a bitmap of its own range (type 1).
    std::vector<std::uint64_t> dataPages(const Definition& table)
    {
        const Bytes map(table.table->usage_map, table.table->map_sz);
        const Text bad = Text(u"неверная карта страниц таблицы");
        std::vector<std::uint64_t> pages;
        const auto addBits = [&](Bytes bitmap, std::uint64_t firstPage) {
            for (size_t i = 0; i < bitmap.size(); ++i) {
                for (int bit = 0; bitmap[i] != 0 && bit < 8; ++bit) {
                    if (!(bitmap[i] & (1 << bit)))
                        continue;
                    const std::uint64_t number = firstPage + i * 8 + std::uint64_t(bit);
                    if (number >= m_pageCount)
                        damaged(bad);
                    pages.push_back(number);
                }
            }
        };
        if (map.size() >= 5 && map[0] == 0) {
            addBits(map.subspan(5), u32(&map[1]));
        } else if (map.size() >= 1 && map[0] == 1) {
            const std::uint64_t pagesPerMap = (m_pageSize - 4) * 8;
            for (size_t k = 0; 1 + 4 * k + 4 <= map.size(); ++k) {
                const std::uint32_t mapPage = u32(&map[1 + 4 * k]);
                if (mapPage == 0)
                    continue;
                if (mapPage >= m_pageCount)
                    damaged(bad);
                const Bytes bitmap = page(mapPage);
                if (bitmap[0] != kUsageMapPage)
                    damaged(bad);
                addBits(bitmap.subspan(4), k * pagesPerMap);
            }
        } else {
            damaged(bad);
        }
        return pages;
    }

    // The row directory of a data page: the count at the row count offset, then each row's
    // start; a row ends where the one before it starts, row 0 at the end of the page.
    std::vector<RowSlot> rowSlots(Bytes data, std::uint64_t number) const
    {
        const size_t count = u16(&data[m_rowCountOffset]);
        const size_t directoryEnd = m_rowCountOffset + 2 + 2 * count;
        if (directoryEnd > m_pageSize)
            damaged(onPage(u"неверный список записей", number));
        std::vector<RowSlot> entries(count);
        for (size_t i = 0; i < count; ++i) {
            const std::uint16_t raw = u16(&data[m_rowCountOffset + 2 + 2 * i]);
            RowSlot& slot = entries[i];
            slot.flags = raw & (kDeletedRow | kMovedRow);
            slot.start = raw & kRowOffsetMask;
            slot.end = i == 0 ? m_pageSize : u16(&data[m_rowCountOffset + 2 * i]) & kRowOffsetMask;
            if (!(slot.flags & kDeletedRow) &&
                (slot.start < directoryEnd || slot.start >= slot.end || slot.end > m_pageSize))
                damaged(onPage(u"неверная запись", number));
        }
        return entries;
    }

    // The bytes of a live row; a moved row leaves a pointer (row, then page in 3 bytes) that
    // leads to a page of the same table holding its data.
    Bytes rowBytes(const Definition& table, Bytes data, RowSlot slot, std::uint64_t number)
    {
        for (int hops = 0; slot.flags & kMovedRow; ++hops) {
            if (hops == kMaxMoveHops || slot.end - slot.start < 4)
                damaged(onPage(u"неверная ссылка на перенесённую запись", number));
            const std::uint8_t* pointer = (hops == 0 ? data : m_movedPage).data() + slot.start;
            const size_t row = pointer[0];
            number = u32(pointer) >> 8;
            m_movedPage = page(number);
            if (m_movedPage[0] != kDataPage || u32(&m_movedPage[4]) != table.page())
                damaged(onPage(u"перенесённая запись чужой таблицы", number));
            const std::vector<RowSlot> entries = rowSlots(m_movedPage, number);
            if (row >= entries.size() || entries[row].start < m_rowCountOffset ||
                entries[row].start >= entries[row].end || entries[row].end > m_pageSize)
                damaged(onPage(u"неверная перенесённая запись", number));
            slot = entries[row];
            if (!(slot.flags & kMovedRow))
                return m_movedPage.subspan(slot.start, slot.end - slot.start);
        }
        return data.subspan(slot.start, slot.end - slot.start);
    }

    // Our own: mdb_crack_row reads only libmdb's page buffer (a copy of every page) and lets
    // a row's offsets of variable columns point outside the row.
    // Cuts a row into the table's fields. A row starts with its column count (2 bytes in Jet 4,
    // 1 in Jet 3) and the fixed columns, then the variable ones; it ends with the offsets of the
    // variable columns (last first), their count, and the null mask (bit set: not null).
    // Columns added after the row was written lie beyond its count and are null.
    // The fields go into `fields`, whose memory serves row after row.
    void crackRow(const Definition& table, Bytes row, std::uint64_t number,
                  std::vector<Field>& fields)
    {
        const auto bad = [&] { damaged(onPage(u"неверная запись", number)); };
        const size_t countSize = m_jet4 ? 2 : 1;
        if (row.size() < countSize)
            bad();
        const size_t rowColumns = m_jet4 ? u16(row.data()) : row[0];
        const size_t maskSize = (rowColumns + 7) / 8;
        if (row.size() < countSize + maskSize)
            bad();
        const Bytes mask = row.subspan(row.size() - maskSize);
        const size_t trailer = row.size() - maskSize; // where the null mask starts
        size_t dataEnd = trailer;
        std::vector<size_t>& offsets = m_offsets;
        offsets.clear();
        if (table.hasVarColumns) {
            if (m_jet4) {
                if (trailer < countSize + 2)
                    bad();
                const size_t varColumns = u16(&row[trailer - 2]);
                if (trailer < countSize + 2 + 2 * (varColumns + 1))
                    bad();
                dataEnd = trailer - 2 - 2 * (varColumns + 1);
                for (size_t i = 0; i <= varColumns; ++i)
                    offsets.push_back(u16(&row[trailer - 4 - 2 * i]));
            } else {
                // Jet 3 keeps offsets in single bytes; a jump table (its entries before the
                // count, first jump nearest) names the offsets from which 256 is to be added.
                if (trailer < countSize + 1)
                    bad();
                const auto last = std::int64_t(row.size()) - 1;
                const auto varColumns = std::int64_t(row[size_t(trailer - 1)]);
                std::int64_t jumps = (std::int64_t(row.size()) - 1) / 256;
                const std::int64_t offsetEnd = last - std::int64_t(maskSize) - jumps - 1;
                if ((offsetEnd - varColumns) / 256 < jumps)
                    --jumps;
                if (offsetEnd - varColumns < std::int64_t(countSize))
                    bad();
                dataEnd = size_t(offsetEnd - varColumns);
                std::int64_t jumpsUsed = 0;
                for (std::int64_t i = 0; i <= varColumns; ++i) {
                    while (jumpsUsed < jumps &&
                           i == row[size_t(last - std::int64_t(maskSize) - jumpsUsed - 1)])
                        ++jumpsUsed;
                    offsets.push_back(size_t(row[size_t(offsetEnd - i)] + jumpsUsed * 256));
                }
            }
        }
        const size_t varColumns = offsets.empty() ? 0 : offsets.size() - 1;
        if (varColumns > rowColumns)
            bad();

        fields.assign(table.columns.size(), Field{});
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const Column& column = table.columns[i];
            Field& field = fields[i];
            field.present = column.number < rowColumns &&
                            (mask[column.number / 8] & (1 << (column.number % 8)));
            if (!field.present || column.type == MDB_BOOL)
                continue;
            size_t start = 0;
            size_t end = 0;
            if (column.fixed) {
                const size_t size = typeSize(column.type) ? typeSize(column.type) : column.size;
                start = countSize + column.fixedOffset;
                end = start + size;
            } else if (column.varIndex < varColumns) {
                start = offsets[column.varIndex];
                end = offsets[column.varIndex + 1];
            } else {
                field.present = false;
                continue;
            }
            if (start < countSize || start > end || end > dataEnd)
                bad();
            field.bytes = row.subspan(start, end - start);
        }
    }

    template <typename OnRow> void scan(const Definition& table, OnRow&& onRow)
    {
        std::vector<Field> fields;
        for (const std::uint64_t number : dataPages(table)) {
            const Bytes data = page(number);
            if (data[0] != kDataPage || u32(&data[4]) != table.page())
                damaged(u"страница " + decimal(number) + u" не принадлежит таблице");
            for (const RowSlot& slot : rowSlots(data, number)) {
                if (slot.flags & kDeletedRow)
                    continue;
                crackRow(table, rowBytes(table, data, slot, number), number, fields);
                onRow(std::as_const(fields));
            }
        }
    }

    // One row of a long value page ("LVAL" where a data page names its table).
    Bytes longValueRow(std::uint32_t pointer)
    {
        const std::uint64_t number = pointer >> 8;
        m_longValuePage = page(number);
        if (m_longValuePage[0] != kDataPage || std::memcmp(&m_longValuePage[4], "LVAL", 4) != 0)
            damaged(onPage(u"нет длинного значения", number));
        // Only the one entry of the row directory: a page holds many long values.
        const size_t row = pointer & 0xff;
        const size_t count = u16(&m_longValuePage[m_rowCountOffset]);
        const size_t directoryEnd = m_rowCountOffset + 2 + 2 * count;
        if (row >= count || directoryEnd > m_pageSize)
            damaged(onPage(u"нет длинного значения", number));
        const std::uint16_t raw = u16(&m_longValuePage[m_rowCountOffset + 2 + 2 * row]);
        const size_t start = raw & kRowOffsetMask;
        const size_t end = row == 0
                               ? m_pageSize
                               : u16(&m_longValuePage[m_rowCountOffset + 2 * row]) & kRowOffsetMask;
        if ((raw & kDeletedRow) || start < directoryEnd || start >= end || end > m_pageSize)
            damaged(onPage(u"нет длинного значения", number));
        return m_longValuePage.subspan(start, end - start);
    }

    // Our own: libmdb's memo reader cuts the value at its bind size, gives a broken value as
    // an empty text, and follows a chain of rows that leads back to itself for ever.
    // A memo or OLE value. Its 12-byte header holds the length (low 30 bits) and where the
    // data is (top bits): 0x80 right after the header, 0x40 in one long value row, 0x00 in a
    // chain of rows, each starting with the pointer to the next.
    // The value lies in a buffer that the next long value reuses.
    Bytes longValue(Bytes header)
    {
        const char16_t* const bad = u"неверное длинное значение";
        if (header.size() < kLongValueHeader)
            damaged(bad);
        const std::uint32_t raw = u32(header.data());
        const size_t length = raw & 0x3fffffff;
        m_budget.take(2 * length);
        std::vector<std::uint8_t>& value = m_longValue;
        value.clear();
        switch (raw >> 30) {
        case 2:
            if (length > header.size() - kLongValueHeader)
                damaged(bad);
            value.assign(header.begin() + kLongValueHeader,
                         header.begin() + ptrdiff_t(kLongValueHeader + length));
            break;
        case 1: {
            const Bytes row = longValueRow(u32(&header[4]));
            if (row.size() < length)
                damaged(bad);
            value.assign(row.begin(), row.begin() + ptrdiff_t(length));
            break;
        }
        case 0: {
            std::set<std::uint32_t> seen;
            for (std::uint32_t pointer = u32(&header[4]); value.size() < length;) {
                if (pointer == 0 || !seen.insert(pointer).second)
                    damaged(bad);
                const Bytes row = longValueRow(pointer);
                if (row.size() < 4)
                    damaged(bad);
                pointer = u32(row.data());
                const size_t take = std::min(row.size() - 4, length - value.size());
                value.insert(value.end(), row.begin() + 4, row.begin() + 4 + ptrdiff_t(take));
            }
            break;
        }
        default:
            damaged(bad);
        }
        return value;
    }

    void text(Bytes bytes, Text& out)
    {
        if (m_jet4) {
            ucs2Text(bytes, out);
            return;
        }
        if (!m_codePageText)
            m_codePageText = std::make_unique<CodePageText>(m_codePage);
        m_codePageText->decode(bytes, out);
    }

    std::optional<Text> value(const Column& column, const Field& field)
    {
        Text text;
        if (!valueInto(column, field, text))
            return std::nullopt;
        return text;
    }

    // The field's value as text, into `out`; false for a null.
    bool valueInto(const Column& column, const Field& field, Text& out)
    {
        m_budget.take(jetmessage::kFieldCost);
        if (column.type == MDB_BOOL) {
            out = field.present ? u"1" : u"0";
            return true;
        }
        if (!field.present)
            return false;
        const Bytes b = field.bytes;
        m_budget.take(2 * b.size());
        if (b.size() < typeSize(column.type))
            damaged(u"неверное значение поля «" + column.name + u"»");
        switch (column.type) {
        case MDB_BYTE:
            out = decimal(b[0]);
            return true;
        case MDB_INT:
            out = latin1(std::to_string(std::int16_t(u16(b.data()))));
            return true;
        case MDB_LONGINT:
        case MDB_COMPLEX:
            out = latin1(std::to_string(std::int32_t(u32(b.data()))));
            return true;
        case MDB_MONEY:
            out = currency(std::int64_t(u64(b.data())));
            return true;
        case MDB_FLOAT: {
            float f;
            std::memcpy(&f, b.data(), sizeof f);
            out = shortest(f);
            return true;
        }
        case MDB_DOUBLE:
        case MDB_DATETIME: {
            double d;
            std::memcpy(&d, b.data(), sizeof d);
            out = column.type == MDB_DOUBLE ? shortest(d) : dateTime(d);
            return true;
        }
        case MDB_REPID:
            out = guid(b);
            return true;
        case MDB_NUMERIC: {
            // A sign byte, then four little-endian 32-bit words, the most significant first.
            unsigned __int128 magnitude = 0;
            for (size_t i = 0; i < 4; ++i)
                magnitude = magnitude << 32 | u32(&b[1 + 4 * i]);
            out = scaledDecimal(b[0] & 0x80, magnitude, std::clamp(column.scale, 0, 28));
            return true;
        }
        case MDB_TEXT:
            text(b, out);
            return true;
        case MDB_MEMO:
            text(longValue(b), out);
            return true;
        case MDB_OLE:
            out = hex(longValue(b));
            return true;
        default:
            out = hex(b);
            return true;
        }
    }

    MdbHandle* m_mdb;
    const std::uint8_t* m_image;
    bool m_jet4;
    size_t m_pageSize;
    size_t m_rowCountOffset;
    std::uint64_t m_pageCount;
    Budget m_budget;
    int m_codePage;
    std::unique_ptr<CodePageText> m_codePageText;
    Bytes m_movedPage;
    Bytes m_longValuePage;
    std::vector<std::uint8_t> m_longValue;
    std::vector<size_t> m_offsets;
    Text m_text; ///< the field being written, its memory kept from field to field
    std::map<std::uint64_t, Page> m_decodedPages;
};

} // namespace

bool chooseColumns(const std::vector<ColumnType>& columns, const std::vector<std::string>& fields,
                   std::vector<std::size_t>& chosen, std::u16string& bad)
{
    chosen.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const std::string& f) {
            return isAsciiName(columns[i].name, f);
        });
        if (field == fields.end())
            continue;
        const bool text = columns[i].type == MDB_TEXT || columns[i].type == MDB_MEMO;
        if (field != fields.begin() && !text) {
            bad = columns[i].name;
            return false;
        }
        chosen.push_back(i);
    }
    return true;
}

std::string extractTable(const void* image, std::size_t size, std::string_view tableName,
                         const std::vector<std::string>& fields)
{
    try {
        const auto* bytes = static_cast<const std::uint8_t*>(image);
        const jetsignature::Version version = jetsignature::version(bytes, size, size);
        if (version == jetsignature::Version::None)
            return errorMessage(jetmessage::kUnrecognizedFormat, {});
        // Jet files grow by whole pages; anything else was cut short.
        if (size % jetsignature::pageSize(version) != 0)
            return errorMessage(jetmessage::kDatabaseDamaged, u"файл обрезан");
        // libmdb only reads through the stream it opens on the buffer.
        const std::unique_ptr<MdbHandle, MdbCloser> mdb(
            mdb_open_buffer(const_cast<void*>(image), size, MDB_NOFLAGS));
        if (!mdb)
            return errorMessage(jetmessage::kDatabaseDamaged, u"заголовок не читается");
        // A table's message is about the size of its file: room for it at once.
        MessageWriter message(size + size / 2);
        message.number(jetmessage::kOk);
        Reader(mdb.get(), bytes, size).read(tableName, fields, message);
        return message.finish();
    } catch (const Damage& damage) {
        return errorMessage(jetmessage::kDatabaseDamaged, damage.detail);
    } catch (const TableMissing&) {
        return errorMessage(jetmessage::kTableNotFound, fromUtf8(tableName));
    } catch (const std::bad_alloc&) {
        return errorMessage(jetmessage::kDatabaseDamaged, u"не хватает памяти");
    }
}

} // namespace virn::jetextract
