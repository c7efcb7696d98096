/*
 * Reads one table's definition and the pages that hold its rows. readDefinition first walks the
 * definition's chain of pages to be sure the column entries and names lie inside it, then lets
 * libmdb parse it and copies each column's name, type, null-mask number, variable slot, fixed
 * offset, size and scale into a Column. dataPages turns the usage map of that parsed definition
 * into page numbers, so it needs readDefinition's result. Every page number is checked against the
 * file, and any bad length or page goes to damaged().
 */
#include "tabledefinition.h"

#include "jetdamage.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace virn::jetextract {

namespace {

// Checks that the definition at `first` holds, within its chain of pages, everything
// libmdb's parser reads from it (the column entries and names): that parser follows the
// lengths it finds without asking where the definition ends.
void checkDefinitionLength(PageFile& pages, std::uint64_t first)
{
    const MdbFormatConstants& fmt = *pages.mdb()->fmt;
    std::vector<std::uint8_t> bytes;
    std::set<std::uint64_t> seen;
    // Page 0 ends the chain, and the set stops a chain that loops back to a page it has already
    // read; the next page's number is at bytes 4..7.
    for (std::uint64_t number = first; number != 0 && seen.insert(number).second;) {
        if (number >= pages.pageCount())
            break;
        const Bytes definitionPage = pages.page(number);
        if (definitionPage[0] != kDefinitionPage)
            break;
        // The first page is kept whole so the fmt offsets, counted from its start, index `bytes`
        // directly; later pages drop their 8-byte head, so the definition reads as one run.
        bytes.insert(bytes.end(), definitionPage.begin() + (number == first ? 0 : 8),
                     definitionPage.end());
        number = u32(&definitionPage[4]);
    }
    if (bytes.empty())
        damaged(u"нет описания таблицы на странице " + decimal(first));
    const std::uint64_t columns = u16(&bytes[fmt.tab_num_cols_offset]);
    const std::uint64_t indexes = u32(&bytes[fmt.tab_num_ridxs_offset]);
    // The names start after the index entries and the column entries; with 2 indexes and 3 columns
    // that is the start offset plus 2 index entry sizes plus 3 column entry sizes.
    std::uint64_t position = fmt.tab_cols_start_offset + indexes * fmt.tab_ridx_entry_size +
                             columns * fmt.tab_col_entry_size;
    const std::uint64_t lengthSize = pages.isJet4() ? 2 : 1;
    std::uint64_t names = 0;
    // Each name is its length (2 bytes in Jet 4, 1 in Jet 3) and then that many bytes, so a Jet 4
    // length of 8 moves `position` on by 10; the loop stops early when a length itself would not
    // fit.
    for (; names < columns && position + lengthSize <= bytes.size(); ++names) {
        const std::uint8_t* length = &bytes[size_t(position)];
        position += lengthSize + (pages.isJet4() ? u16(length) : *length);
    }
    // Either some name's length could not be read, or the last name runs past the end of the
    // chain.
    if (names < columns || position > bytes.size())
        damaged(u"описание таблицы на странице " + decimal(first) + u" выходит за свои страницы");
}

} // namespace

Definition readDefinition(PageFile& pages, std::uint64_t number)
{
    // Page 0 also ends a chain, so it cannot start a definition.
    if (number == 0 || number >= pages.pageCount())
        damaged(u"описание таблицы за пределами файла");
    // The check runs before libmdb parses anything, so its parser only meets lengths that stay
    // inside the chain.
    checkDefinitionLength(pages, number);
    Definition result;
    // `entry` is declared before `table` in Definition, so the table is freed before the entry it
    // points to.
    result.entry = std::make_unique<MdbCatalogEntry>();
    result.entry->mdb = pages.mdb();
    result.entry->object_type = MDB_TABLE;
    result.entry->table_pg = number;
    result.table.reset(mdb_read_table(result.entry.get()));
    // Equal counts mean every column the definition declares was parsed.
    if (!result.table || !mdb_read_columns(result.table.get()) ||
        result.table->columns->len != result.table->num_cols)
        damaged(u"неверное описание таблицы на странице " + decimal(number));
    for (guint i = 0; i < result.table->columns->len; ++i) {
        const auto* col =
            static_cast<const MdbColumn*>(g_ptr_array_index(result.table->columns, i));
        Column column;
        // A name that fills the whole buffer has no terminator; strnlen stops at the buffer's end.
        column.name = fromUtf8(std::string_view(col->name, strnlen(col->name, sizeof col->name)));
        column.type = col->col_type;
        column.fixed = col->is_fixed;
        column.number = unsigned(col->col_num);
        column.varIndex = col->var_col_num;
        // Negative offsets and sizes become 0.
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
std::vector<std::uint64_t> dataPages(PageFile& file, const Definition& table)
{
    const Bytes map(table.table->usage_map, table.table->map_sz);
    const Text bad = Text(u"неверная карта страниц таблицы");
    std::vector<std::uint64_t> pages;
    const auto addBits = [&](Bytes bitmap, std::uint64_t firstPage) {
        for (size_t i = 0; i < bitmap.size(); ++i) {
            for (int bit = 0; bitmap[i] != 0 && bit < 8; ++bit) {
                if (!(bitmap[i] & (1 << bit)))
                    continue;
                // For example, with first page 100, bit 3 of byte 2 names page 100 + 16 + 3 = 119.
                const std::uint64_t number = firstPage + i * 8 + std::uint64_t(bit);
                if (number >= file.pageCount())
                    damaged(bad);
                pages.push_back(number);
            }
        }
    };
    // Type 0: byte 0 is the type, bytes 1..4 the first page, and the bitmap starts at byte 5.
    if (map.size() >= 5 && map[0] == 0) {
        addBits(map.subspan(5), u32(&map[1]));
    } else if (map.size() >= 1 && map[0] == 1) {
        // Each map page's bitmap follows its 4-byte head; with 4096-byte pages it covers 4092 * 8
        // = 32736 pages, so entry k starts at page k * 32736.
        const std::uint64_t pagesPerMap = (file.pageSize() - 4) * 8;
        // Entries are 4-byte page numbers after the type byte; a partial entry at the end is
        // ignored.
        for (size_t k = 0; 1 + 4 * k + 4 <= map.size(); ++k) {
            const std::uint32_t mapPage = u32(&map[1 + 4 * k]);
            // An entry of 0 has no map page, so its range holds no pages.
            if (mapPage == 0)
                continue;
            if (mapPage >= file.pageCount())
                damaged(bad);
            const Bytes bitmap = file.page(mapPage);
            if (bitmap[0] != kUsageMapPage)
                damaged(bad);
            addBits(bitmap.subspan(4), k * pagesPerMap);
        }
    } else {
        damaged(bad);
    }
    return pages;
}

} // namespace virn::jetextract
