#include "jetreader.h"

#include "runtimeerror.h"

// glib first: mdbtools.h includes it inside extern "C", where glib's C++ parts cannot stand.
#include <glib.h>
#include <mdbtools.h>

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <new>
#include <set>
#include <span>

namespace virn::jetfile::detail {

namespace {

// How libmdb is used here: it opens the file (header, page decryption, code page) and parses
// table definitions. Everything after that, finding the table, walking its pages, cutting rows
// into fields and following long values, is done below with every offset checked against the
// page and the file, because libmdb's own row readers trust the file and cannot tell a null
// field from an empty text.

// What makes the file unreadable; it becomes error 3049 with this detail.
struct Damage
{
    QString detail;
};

struct TableMissing
{
};

[[noreturn]] void damaged(const QString& detail)
{
    throw Damage{detail};
}

QString onPage(const char* what, quint64 page)
{
    return QStringLiteral("%1 на странице %2").arg(QString::fromUtf8(what)).arg(page);
}

using Bytes = std::span<const quint8>;
using Page = std::vector<quint8>;

quint16 u16(const quint8* p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 u32(const quint8* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint64 u64(const quint8* p)
{
    return quint64(u32(p)) | quint64(u32(p + 4)) << 32;
}

constexpr quint8 kDataPage = 0x01;
constexpr quint8 kDefinitionPage = 0x02;
constexpr quint8 kUsageMapPage = 0x05;
constexpr quint64 kCatalogPage = 2; // the definition of MSysObjects
constexpr quint16 kRowOffsetMask = 0x1fff;
constexpr quint16 kDeletedRow = 0x8000; // deleted, or moved and reached through its pointer only
constexpr quint16 kMovedRow = 0x4000;   // holds a pointer to the row's data on another page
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

// What a row and a field cost the program that reads the table, beyond the text itself: the
// row's vector and each field's slot (a null too).
constexpr size_t kRowCost = sizeof(std::vector<std::optional<QString>>) + 16;
constexpr size_t kFieldCost = sizeof(std::optional<QString>);

// Bounds the memory a file can make the reader and its caller use: every row and every field,
// null or not, is charged what it costs, and its text twice its bytes (a text is UTF-16 in
// memory). A hostile file may point many fields at the same data or pack its pages with empty
// rows; a real one costs well below the bound.
class Budget
{
public:
    explicit Budget(size_t imageSize) : m_left(memoryLimit(imageSize)) {}
    void take(size_t bytes)
    {
        if (bytes > m_left)
            damaged(QStringLiteral("данных больше, чем может вместить файл"));
        m_left -= bytes;
    }

private:
    size_t m_left;
};

// Jet 3 text in the code page that the file's header names (1251 for Cyrillic files).
class CodePageText
{
public:
    explicit CodePageText(int codePage)
    {
        const QByteArray name = "CP" + QByteArray::number(codePage > 0 ? codePage : 1252);
        m_convert = iconv_open("UTF-16LE", name.constData());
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

    QString decode(Bytes bytes)
    {
        if (m_convert == iconv_t(-1))
            return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                       qsizetype(bytes.size()));
        iconv(m_convert, nullptr, nullptr, nullptr, nullptr);
        std::vector<char16_t> out(bytes.size() * 2 + 2);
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
        const size_t units = (out.size() * sizeof(char16_t) - toLeft) / sizeof(char16_t);
        return QString(reinterpret_cast<const QChar*>(out.data()), qsizetype(units));
    }

private:
    iconv_t m_convert = iconv_t(-1);
};

// Jet 4 text is UCS-2, or after the marker FF FE the compressed form: one byte a character,
// with each 00 byte switching to two bytes a character and back.
QString ucs2Text(Bytes bytes)
{
    QString text;
    if (bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) {
        text.reserve(qsizetype(bytes.size()));
        bool compressed = true;
        for (size_t i = 2; i < bytes.size();) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.append(QChar(char16_t(bytes[i])));
                ++i;
            } else if (i + 1 < bytes.size()) {
                text.append(QChar(char16_t(bytes[i] | bytes[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    text.resize(qsizetype(bytes.size() / 2));
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(u16(&bytes[size_t(i) * 2])));
    return text;
}

template <typename Number> QString shortest(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A whole number scaled by 10^scale, as decimal text ("-12.3400" for -123400 at scale 4).
QString scaledDecimal(bool negative, unsigned __int128 magnitude, int scale)
{
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

QString currency(qint64 value)
{
    const bool negative = value < 0;
    const auto magnitude = negative ? 0 - quint64(value) : quint64(value);
    QString text = scaledDecimal(negative, magnitude, 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// A date is days since 1899-12-30; the fraction, whatever the sign, is the time of day, shown
// to the nearest second.
QString dateTime(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return shortest(days);
    const double whole = std::trunc(days);
    const auto msecs = qint64(std::llround(std::fabs(days - whole) * 86400.0)) * 1000;
    const qint64 carry = msecs / 86400000; // the time rounded up to a whole day
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole) + (days < 0 ? -carry : carry));
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs % 86400000));
    return date.toString(u"yyyy-MM-dd") + time.toString(u" hh:mm:ss");
}

QString guid(Bytes b)
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", u32(&b[0]),
                             u16(&b[4]), u16(&b[6]), b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                             b[15]);
}

QString hex(Bytes bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex());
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
    QString name;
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

    quint32 page() const { return quint32(entry->table_pg); }
    int column(const char* name) const
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }
};

struct RowSlot
{
    size_t start = 0;
    size_t end = 0;
    quint16 flags = 0;
};

class Reader
{
public:
    Reader(MdbHandle* mdb, size_t imageSize)
        : m_mdb(mdb), m_jet4(mdb->f->jet_version == MDB_VER_JET4),
          m_pageSize(size_t(mdb->fmt->pg_size)), m_rowCountOffset(mdb->fmt->row_count_offset),
          m_pageCount(imageSize / m_pageSize), m_budget(imageSize), m_codePage(mdb->f->code_page)
    {}

    jetfile::Table read(const QString& tableName)
    {
        const Definition table = definition(findTable(tableName));
        jetfile::Table result;
        for (const Column& column : table.columns)
            result.columns.append(column.name);
        scan(table, [&](const std::vector<Field>& fields) {
            m_budget.take(kRowCost);
            std::vector<std::optional<QString>> row;
            row.reserve(fields.size());
            for (size_t i = 0; i < fields.size(); ++i)
                row.push_back(value(table.columns[i], fields[i]));
            result.rows.push_back(std::move(row));
        });
        return result;
    }

private:
    Page page(quint64 number)
    {
        if (number >= m_pageCount || mdb_read_alt_pg(m_mdb, number) != ssize_t(m_pageSize))
            damaged(QStringLiteral("страница %1 за пределами файла").arg(number));
        return Page(m_mdb->alt_pg_buf, m_mdb->alt_pg_buf + m_pageSize);
    }

    // The catalog's entry of type table named `name`: its definition page.
    quint64 findTable(const QString& name)
    {
        const Definition catalog = definition(kCatalogPage);
        const int id = catalog.column("Id");
        const int objectName = catalog.column("Name");
        const int type = catalog.column("Type");
        if (id < 0 || objectName < 0 || type < 0 ||
            catalog.columns[size_t(id)].type != MDB_LONGINT ||
            catalog.columns[size_t(type)].type != MDB_INT ||
            catalog.columns[size_t(objectName)].type != MDB_TEXT)
            damaged(QStringLiteral("неверный системный каталог"));
        std::optional<quint64> found;
        scan(catalog, [&](const std::vector<Field>& fields) {
            if (found || !fields[size_t(id)].present || !fields[size_t(type)].present)
                return;
            const auto objectType = qint16(u16(fields[size_t(type)].bytes.data()));
            if ((objectType & 0x7f) != MDB_TABLE)
                return;
            const auto text =
                value(catalog.columns[size_t(objectName)], fields[size_t(objectName)]);
            if (text && text->compare(name, Qt::CaseInsensitive) == 0)
                found = u32(fields[size_t(id)].bytes.data()) & 0x00ffffff;
        });
        if (!found)
            throw TableMissing{};
        return *found;
    }

    // Checks that the definition at `first` holds, within its chain of pages, everything
    // libmdb's parser reads from it (the column entries and names): that parser follows the
    // lengths it finds without asking where the definition ends.
    void checkDefinitionLength(quint64 first)
    {
        const MdbFormatConstants& fmt = *m_mdb->fmt;
        std::vector<quint8> bytes;
        std::set<quint64> seen;
        for (quint64 number = first; number != 0 && seen.insert(number).second;) {
            if (number >= m_pageCount)
                break;
            const Page definitionPage = page(number);
            if (definitionPage[0] != kDefinitionPage)
                break;
            bytes.insert(bytes.end(), definitionPage.begin() + (number == first ? 0 : 8),
                         definitionPage.end());
            number = u32(&definitionPage[4]);
        }
        if (bytes.empty())
            damaged(QStringLiteral("нет описания таблицы на странице %1").arg(first));
        const quint64 columns = u16(&bytes[fmt.tab_num_cols_offset]);
        const quint64 indexes = u32(&bytes[fmt.tab_num_ridxs_offset]);
        quint64 position = fmt.tab_cols_start_offset + indexes * fmt.tab_ridx_entry_size +
                           columns * fmt.tab_col_entry_size;
        const quint64 lengthSize = m_jet4 ? 2 : 1;
        quint64 names = 0;
        for (; names < columns && position + lengthSize <= bytes.size(); ++names) {
            const quint8* length = &bytes[size_t(position)];
            position += lengthSize + (m_jet4 ? u16(length) : *length);
        }
        if (names < columns || position > bytes.size())
            damaged(QStringLiteral("описание таблицы на странице %1 выходит за свои страницы")
                        .arg(first));
    }

    Definition definition(quint64 number)
    {
        if (number == 0 || number >= m_pageCount)
            damaged(QStringLiteral("описание таблицы за пределами файла"));
        checkDefinitionLength(number);
        Definition result;
        result.entry = std::make_unique<MdbCatalogEntry>();
        result.entry->mdb = m_mdb;
        result.entry->object_type = MDB_TABLE;
        result.entry->table_pg = number;
        result.table.reset(mdb_read_table(result.entry.get()));
        if (!result.table || !mdb_read_columns(result.table.get()) ||
            result.table->columns->len != result.table->num_cols)
            damaged(QStringLiteral("неверное описание таблицы на странице %1").arg(number));
        for (guint i = 0; i < result.table->columns->len; ++i) {
            const auto* col =
                static_cast<const MdbColumn*>(g_ptr_array_index(result.table->columns, i));
            Column column;
            column.name =
                QString::fromUtf8(col->name, qsizetype(strnlen(col->name, sizeof col->name)));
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

    // The table's data pages in ascending order, from its usage map: either a bitmap of pages
    // from a start page (type 0) or a list of map pages, each a bitmap of its own range (type 1).
    std::vector<quint64> dataPages(const Definition& table)
    {
        const Bytes map(table.table->usage_map, table.table->map_sz);
        const QString bad = QStringLiteral("неверная карта страниц таблицы");
        std::vector<quint64> pages;
        const auto addBits = [&](Bytes bitmap, quint64 firstPage) {
            for (size_t i = 0; i < bitmap.size(); ++i) {
                for (int bit = 0; bitmap[i] != 0 && bit < 8; ++bit) {
                    if (!(bitmap[i] & (1 << bit)))
                        continue;
                    const quint64 number = firstPage + i * 8 + quint64(bit);
                    if (number >= m_pageCount)
                        damaged(bad);
                    pages.push_back(number);
                }
            }
        };
        if (map.size() >= 5 && map[0] == 0) {
            addBits(map.subspan(5), u32(&map[1]));
        } else if (map.size() >= 1 && map[0] == 1) {
            const quint64 pagesPerMap = (m_pageSize - 4) * 8;
            for (size_t k = 0; 1 + 4 * k + 4 <= map.size(); ++k) {
                const quint32 mapPage = u32(&map[1 + 4 * k]);
                if (mapPage == 0)
                    continue;
                if (mapPage >= m_pageCount)
                    damaged(bad);
                const Page bitmap = page(mapPage);
                if (bitmap[0] != kUsageMapPage)
                    damaged(bad);
                addBits(Bytes(bitmap).subspan(4), k * pagesPerMap);
            }
        } else {
            damaged(bad);
        }
        return pages;
    }

    // The row directory of a data page: the count at the row count offset, then each row's
    // start; a row ends where the one before it starts, row 0 at the end of the page.
    std::vector<RowSlot> rowSlots(const Page& data, quint64 number) const
    {
        const size_t count = u16(&data[m_rowCountOffset]);
        const size_t directoryEnd = m_rowCountOffset + 2 + 2 * count;
        if (directoryEnd > m_pageSize)
            damaged(onPage("неверный список записей", number));
        std::vector<RowSlot> entries(count);
        for (size_t i = 0; i < count; ++i) {
            const quint16 raw = u16(&data[m_rowCountOffset + 2 + 2 * i]);
            RowSlot& slot = entries[i];
            slot.flags = raw & (kDeletedRow | kMovedRow);
            slot.start = raw & kRowOffsetMask;
            slot.end = i == 0 ? m_pageSize : u16(&data[m_rowCountOffset + 2 * i]) & kRowOffsetMask;
            if (!(slot.flags & kDeletedRow) &&
                (slot.start < directoryEnd || slot.start >= slot.end || slot.end > m_pageSize))
                damaged(onPage("неверная запись", number));
        }
        return entries;
    }

    // The bytes of a live row; a moved row leaves a pointer (row, then page in 3 bytes) that
    // leads to a page of the same table holding its data.
    Bytes rowBytes(const Definition& table, const Page& data, RowSlot slot, quint64 number)
    {
        for (int hops = 0; slot.flags & kMovedRow; ++hops) {
            if (hops == kMaxMoveHops || slot.end - slot.start < 4)
                damaged(onPage("неверная ссылка на перенесённую запись", number));
            const quint8* pointer = (hops == 0 ? data : m_movedPage).data() + slot.start;
            const size_t row = pointer[0];
            number = u32(pointer) >> 8;
            m_movedPage = page(number);
            if (m_movedPage[0] != kDataPage || u32(&m_movedPage[4]) != table.page())
                damaged(onPage("перенесённая запись чужой таблицы", number));
            const std::vector<RowSlot> entries = rowSlots(m_movedPage, number);
            if (row >= entries.size() || entries[row].start < m_rowCountOffset ||
                entries[row].start >= entries[row].end || entries[row].end > m_pageSize)
                damaged(onPage("неверная перенесённая запись", number));
            slot = entries[row];
            if (!(slot.flags & kMovedRow))
                return Bytes(m_movedPage).subspan(slot.start, slot.end - slot.start);
        }
        return Bytes(data).subspan(slot.start, slot.end - slot.start);
    }

    // Cuts a row into the table's fields. A row starts with its column count (2 bytes in Jet 4,
    // 1 in Jet 3) and the fixed columns, then the variable ones; it ends with the offsets of the
    // variable columns (last first), their count, and the null mask (bit set: not null).
    // Columns added after the row was written lie beyond its count and are null.
    std::vector<Field> crackRow(const Definition& table, Bytes row, quint64 number) const
    {
        const auto bad = [&] { damaged(onPage("неверная запись", number)); };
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
        std::vector<size_t> offsets;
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
                const auto last = qint64(row.size()) - 1;
                const auto varColumns = qint64(row[size_t(trailer - 1)]);
                qint64 jumps = (qint64(row.size()) - 1) / 256;
                const qint64 offsetEnd = last - qint64(maskSize) - jumps - 1;
                if ((offsetEnd - varColumns) / 256 < jumps)
                    --jumps;
                if (offsetEnd - varColumns < qint64(countSize))
                    bad();
                dataEnd = size_t(offsetEnd - varColumns);
                qint64 jumpsUsed = 0;
                for (qint64 i = 0; i <= varColumns; ++i) {
                    while (jumpsUsed < jumps &&
                           i == row[size_t(last - qint64(maskSize) - jumpsUsed - 1)])
                        ++jumpsUsed;
                    offsets.push_back(size_t(row[size_t(offsetEnd - i)] + jumpsUsed * 256));
                }
            }
        }
        const size_t varColumns = offsets.empty() ? 0 : offsets.size() - 1;
        if (varColumns > rowColumns)
            bad();

        std::vector<Field> fields(table.columns.size());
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
        return fields;
    }

    template <typename OnRow> void scan(const Definition& table, OnRow&& onRow)
    {
        for (const quint64 number : dataPages(table)) {
            const Page data = page(number);
            if (data[0] != kDataPage || u32(&data[4]) != table.page())
                damaged(QStringLiteral("страница %1 не принадлежит таблице").arg(number));
            for (const RowSlot& slot : rowSlots(data, number)) {
                if (slot.flags & kDeletedRow)
                    continue;
                onRow(crackRow(table, rowBytes(table, data, slot, number), number));
            }
        }
    }

    // One row of a long value page ("LVAL" where a data page names its table).
    Bytes longValueRow(quint32 pointer)
    {
        const quint64 number = pointer >> 8;
        m_longValuePage = page(number);
        if (m_longValuePage[0] != kDataPage || std::memcmp(&m_longValuePage[4], "LVAL", 4) != 0)
            damaged(onPage("нет длинного значения", number));
        const std::vector<RowSlot> entries = rowSlots(m_longValuePage, number);
        const size_t row = pointer & 0xff;
        if (row >= entries.size() || (entries[row].flags & kDeletedRow) ||
            entries[row].start < m_rowCountOffset || entries[row].start >= entries[row].end ||
            entries[row].end > m_pageSize)
            damaged(onPage("нет длинного значения", number));
        return Bytes(m_longValuePage)
            .subspan(entries[row].start, entries[row].end - entries[row].start);
    }

    // A memo or OLE value. Its 12-byte header holds the length (low 30 bits) and where the
    // data is (top bits): 0x80 right after the header, 0x40 in one long value row, 0x00 in a
    // chain of rows, each starting with the pointer to the next.
    std::vector<quint8> longValue(Bytes header)
    {
        const QString bad = QStringLiteral("неверное длинное значение");
        if (header.size() < kLongValueHeader)
            damaged(bad);
        const quint32 raw = u32(header.data());
        const size_t length = raw & 0x3fffffff;
        m_budget.take(2 * length);
        std::vector<quint8> value;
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
            std::set<quint32> seen;
            for (quint32 pointer = u32(&header[4]); value.size() < length;) {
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

    QString text(Bytes bytes)
    {
        if (m_jet4)
            return ucs2Text(bytes);
        if (!m_codePageText)
            m_codePageText = std::make_unique<CodePageText>(m_codePage);
        return m_codePageText->decode(bytes);
    }

    std::optional<QString> value(const Column& column, const Field& field)
    {
        m_budget.take(kFieldCost);
        if (column.type == MDB_BOOL)
            return field.present ? QStringLiteral("1") : QStringLiteral("0");
        if (!field.present)
            return std::nullopt;
        const Bytes b = field.bytes;
        m_budget.take(2 * b.size());
        if (b.size() < typeSize(column.type))
            damaged(QStringLiteral("неверное значение поля «%1»").arg(column.name));
        switch (column.type) {
        case MDB_BYTE:
            return QString::number(b[0]);
        case MDB_INT:
            return QString::number(qint16(u16(b.data())));
        case MDB_LONGINT:
        case MDB_COMPLEX:
            return QString::number(qint32(u32(b.data())));
        case MDB_MONEY:
            return currency(qint64(u64(b.data())));
        case MDB_FLOAT: {
            float f;
            std::memcpy(&f, b.data(), sizeof f);
            return shortest(f);
        }
        case MDB_DOUBLE:
        case MDB_DATETIME: {
            double d;
            std::memcpy(&d, b.data(), sizeof d);
            return column.type == MDB_DOUBLE ? shortest(d) : dateTime(d);
        }
        case MDB_REPID:
            return guid(b);
        case MDB_NUMERIC: {
            // A sign byte, then four little-endian 32-bit words, the most significant first.
            unsigned __int128 magnitude = 0;
            for (size_t i = 0; i < 4; ++i)
                magnitude = magnitude << 32 | u32(&b[1 + 4 * i]);
            return scaledDecimal(b[0] & 0x80, magnitude, std::clamp(column.scale, 0, 28));
        }
        case MDB_TEXT:
            return text(b);
        case MDB_MEMO:
            return text(longValue(b));
        case MDB_OLE:
            return hex(longValue(b));
        default:
            return hex(b);
        }
    }

    MdbHandle* m_mdb;
    bool m_jet4;
    size_t m_pageSize;
    size_t m_rowCountOffset;
    quint64 m_pageCount;
    Budget m_budget;
    int m_codePage;
    std::unique_ptr<CodePageText> m_codePageText;
    Page m_movedPage;
    Page m_longValuePage;
};

// The header page of a Jet file: the engine's name at byte 4, its version at byte 0x14 (0 for
// Jet 3 with 2 KiB pages, 1 for Jet 4 with 4 KiB pages). Later versions are no Jet 3/4 file.
bool isJetImage(const quint8* image, size_t size)
{
    static const char kSignature[] = "Standard Jet DB";
    if (size < 2048 || image[0] != 0 || std::memcmp(image + 4, kSignature, sizeof kSignature) != 0)
        return false;
    return image[0x14] == MDB_VER_JET3 || (image[0x14] == MDB_VER_JET4 && size >= 4096);
}

// The message: "VJT1", the error number (0 for success), then either the error's detail or the
// columns and rows, and "VEND". A string is its length in UTF-16 units (0xffffffff for null)
// and the units; counts are 32-bit.
constexpr char kMessageStart[] = "VJT1";
constexpr char kMessageEnd[] = "VEND";
constexpr quint32 kNullString = 0xffffffff;

class MessageWriter
{
public:
    MessageWriter() { m_bytes.append(kMessageStart, 4); }
    void number(quint32 n) { m_bytes.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void string(const std::optional<QString>& s)
    {
        if (!s) {
            number(kNullString);
            return;
        }
        number(quint32(s->size()));
        m_bytes.append(reinterpret_cast<const char*>(s->constData()), s->size() * 2);
    }
    QByteArray finish()
    {
        m_bytes.append(kMessageEnd, 4);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
};

QByteArray errorMessage(int number, const QString& detail)
{
    MessageWriter message;
    message.number(quint32(number));
    message.string(detail);
    return message.finish();
}

struct BadMessage
{
};

class MessageReader
{
public:
    explicit MessageReader(const QByteArray& bytes) : m_bytes(bytes)
    {
        if (bytes.size() < 8 || !bytes.startsWith(kMessageStart) || !bytes.endsWith(kMessageEnd))
            throw BadMessage{};
        m_position = 4;
        m_end = bytes.size() - 4;
    }
    quint32 number()
    {
        need(4);
        quint32 n;
        std::memcpy(&n, m_bytes.constData() + m_position, sizeof n);
        m_position += 4;
        return n;
    }
    std::optional<QString> string()
    {
        const quint32 length = number();
        if (length == kNullString)
            return std::nullopt;
        need(qsizetype(length) * 2);
        QString s(reinterpret_cast<const QChar*>(m_bytes.constData() + m_position),
                  qsizetype(length));
        m_position += qsizetype(length) * 2;
        return s;
    }
    void finish() const
    {
        if (m_position != m_end)
            throw BadMessage{};
    }

private:
    void need(qsizetype n) const
    {
        if (n < 0 || m_end - m_position < n)
            throw BadMessage{};
    }

    const QByteArray& m_bytes;
    qsizetype m_position = 0;
    qsizetype m_end = 0;
};

} // namespace

std::size_t memoryLimit(std::size_t imageSize)
{
    return imageSize * 16 + (std::size_t(1) << 20);
}

QByteArray extractTable(const void* image, std::size_t size, const QString& tableName)
{
    try {
        const auto* bytes = static_cast<const quint8*>(image);
        if (!isJetImage(bytes, size))
            return errorMessage(err::kUnrecognizedFormat, {});
        // Jet files grow by whole pages; anything else was cut short.
        if (size % (bytes[0x14] == MDB_VER_JET3 ? 2048 : 4096) != 0)
            return errorMessage(err::kDatabaseDamaged, QStringLiteral("файл обрезан"));
        // libmdb only reads through the stream it opens on the buffer.
        const std::unique_ptr<MdbHandle, MdbCloser> mdb(
            mdb_open_buffer(const_cast<void*>(image), size, MDB_NOFLAGS));
        if (!mdb)
            return errorMessage(err::kDatabaseDamaged, QStringLiteral("заголовок не читается"));
        const jetfile::Table table = Reader(mdb.get(), size).read(tableName);
        MessageWriter message;
        message.number(0);
        message.number(quint32(table.columns.size()));
        for (const QString& column : table.columns)
            message.string(column);
        message.number(quint32(table.rows.size()));
        for (const auto& row : table.rows) {
            for (const auto& field : row)
                message.string(field);
        }
        return message.finish();
    } catch (const Damage& damage) {
        return errorMessage(err::kDatabaseDamaged, damage.detail);
    } catch (const TableMissing&) {
        return errorMessage(err::kTableNotFound, tableName);
    } catch (const std::bad_alloc&) {
        return errorMessage(err::kDatabaseDamaged, QStringLiteral("не хватает памяти"));
    }
}

Table decodeTable(const QByteArray& message, const QString& fileName,
                  std::chrono::steady_clock::time_point deadline)
{
    try {
        MessageReader reader(message);
        const quint32 status = reader.number();
        if (status != 0) {
            const QString detail = reader.string().value_or(QString());
            reader.finish();
            switch (status) {
            case err::kTableNotFound:
                throw err::tableNotFound(detail);
            case err::kUnrecognizedFormat:
                throw err::unrecognizedFormat(fileName);
            default:
                throw err::databaseDamaged(fileName, detail);
            }
        }
        Table table;
        const quint32 columns = reader.number();
        for (quint32 i = 0; i < columns; ++i)
            table.columns.append(reader.string().value_or(QString()));
        const quint32 rows = reader.number();
        for (quint32 r = 0; r < rows; ++r) {
            if (r % 4096 == 0 && std::chrono::steady_clock::now() > deadline)
                throw BadMessage{};
            std::vector<std::optional<QString>> row;
            row.reserve(columns);
            for (quint32 i = 0; i < columns; ++i)
                row.push_back(reader.string());
            table.rows.push_back(std::move(row));
        }
        reader.finish();
        return table;
    } catch (const BadMessage&) {
        throw err::databaseDamaged(fileName, QStringLiteral("чтение файла прервано"));
    }
}

} // namespace virn::jetfile::detail
