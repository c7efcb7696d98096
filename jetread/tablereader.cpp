#include "tablereader.h"

#include "accessvalues.h"
#include "columnchoice.h"
#include "jetdamage.h"

#include <cstring>
#include <utility>

// How libmdb is used here: it opens the file (header, page decryption, code page) and parses
// table definitions. Finding the table, walking its pages, cutting rows into fields and
// following long values is done by the reader, with every offset checked against the page and
// the file: libmdb's row readers (mdb_fetch_row, mdb_crack_row, mdb_memo_to_string) trust the
// offsets they find, bind every field to a buffer of fixed size and, bound, give a null field
// as an empty text. Each piece of our own says what libmdb does there instead.
namespace virn::jetextract {

namespace {

constexpr int kMaxMoveHops = 8;

} // namespace

// The catalog's entry of type table named `name`: its definition page.
std::uint64_t TableReader::findTable(const std::string& foldedName)
{
    const Definition catalog = readDefinition(m_pages, kCatalogPage);
    const int id = catalog.column("Id");
    const int objectName = catalog.column("Name");
    const int type = catalog.column("Type");
    if (id < 0 || objectName < 0 || type < 0 || catalog.columns[size_t(id)].type != MDB_LONGINT ||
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
        const auto text = value(catalog.columns[size_t(objectName)], fields[size_t(objectName)]);
        if (text && caseFolded(*text) == foldedName)
            found = u32(fields[size_t(id)].bytes.data()) & 0x00ffffff;
    });
    if (!found)
        throw TableMissing{};
    return *found;
}

// The row directory of a data page: the count at the row count offset, then each row's
// start; a row ends where the one before it starts, row 0 at the end of the page.
std::vector<RowSlot> TableReader::rowSlots(Bytes data, std::uint64_t number) const
{
    const size_t count = u16(&data[m_pages.rowCountOffset()]);
    const size_t directoryEnd = m_pages.rowCountOffset() + 2 + 2 * count;
    if (directoryEnd > m_pages.pageSize())
        damaged(onPage(u"неверный список записей", number));
    std::vector<RowSlot> entries(count);
    for (size_t i = 0; i < count; ++i) {
        const std::uint16_t raw = u16(&data[m_pages.rowCountOffset() + 2 + 2 * i]);
        RowSlot& slot = entries[i];
        slot.flags = raw & (kDeletedRow | kMovedRow);
        slot.start = raw & kRowOffsetMask;
        slot.end = i == 0 ? m_pages.pageSize()
                          : u16(&data[m_pages.rowCountOffset() + 2 * i]) & kRowOffsetMask;
        if (!(slot.flags & kDeletedRow) &&
            (slot.start < directoryEnd || slot.start >= slot.end || slot.end > m_pages.pageSize()))
            damaged(onPage(u"неверная запись", number));
    }
    return entries;
}

// The bytes of a live row; a moved row leaves a pointer (row, then page in 3 bytes) that
// leads to a page of the same table holding its data.
Bytes TableReader::rowBytes(const Definition& table, Bytes data, RowSlot slot, std::uint64_t number)
{
    for (int hops = 0; slot.flags & kMovedRow; ++hops) {
        if (hops == kMaxMoveHops || slot.end - slot.start < 4)
            damaged(onPage(u"неверная ссылка на перенесённую запись", number));
        const std::uint8_t* pointer = (hops == 0 ? data : m_movedPage).data() + slot.start;
        const size_t row = pointer[0];
        number = u32(pointer) >> 8;
        m_movedPage = m_pages.page(number);
        if (m_movedPage[0] != kDataPage || u32(&m_movedPage[4]) != table.page())
            damaged(onPage(u"перенесённая запись чужой таблицы", number));
        const std::vector<RowSlot> entries = rowSlots(m_movedPage, number);
        if (row >= entries.size() || entries[row].start < m_pages.rowCountOffset() ||
            entries[row].start >= entries[row].end || entries[row].end > m_pages.pageSize())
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
void TableReader::crackRow(const Definition& table, Bytes row, std::uint64_t number,
                           std::vector<Field>& fields)
{
    const auto bad = [&] { damaged(onPage(u"неверная запись", number)); };
    const size_t countSize = m_pages.isJet4() ? 2 : 1;
    if (row.size() < countSize)
        bad();
    const size_t rowColumns = m_pages.isJet4() ? u16(row.data()) : row[0];
    const size_t maskSize = (rowColumns + 7) / 8;
    if (row.size() < countSize + maskSize)
        bad();
    const Bytes mask = row.subspan(row.size() - maskSize);
    const size_t trailer = row.size() - maskSize; // where the null mask starts
    size_t dataEnd = trailer;
    std::vector<size_t>& offsets = m_offsets;
    offsets.clear();
    if (table.hasVarColumns) {
        if (m_pages.isJet4()) {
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
        field.present =
            column.number < rowColumns && (mask[column.number / 8] & (1 << (column.number % 8)));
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

template <typename OnRow> void TableReader::scan(const Definition& table, OnRow&& onRow)
{
    std::vector<Field> fields;
    for (const std::uint64_t number : dataPages(m_pages, table)) {
        const Bytes data = m_pages.page(number);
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

void TableReader::text(Bytes bytes, Text& out)
{
    if (m_pages.isJet4()) {
        ucs2Text(bytes, out);
        return;
    }
    if (!m_codePageText)
        m_codePageText = std::make_unique<CodePageText>(m_codePage);
    m_codePageText->decode(bytes, out);
}

std::optional<Text> TableReader::value(const Column& column, const Field& field)
{
    Text text;
    if (!valueInto(column, field, text))
        return std::nullopt;
    return text;
}

bool TableReader::valueInto(const Column& column, const Field& field, Text& out)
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
    case MDB_TEXT:
        text(b, out);
        return true;
    case MDB_MEMO:
        text(m_longValues.value(b), out);
        return true;
    case MDB_OLE:
        out = hex(m_longValues.value(b));
        return true;
    default:
        fixedValue(column.type, column.scale, b, out);
        return true;
    }
}

void TableReader::read(std::string_view tableName, const std::vector<std::string>& fields,
                       MessageWriter& message)
{
    const Definition table = readDefinition(m_pages, findTable(caseFolded(tableName)));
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

} // namespace virn::jetextract
