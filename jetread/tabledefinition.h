#pragma once

#include "jettext.h"
#include "pagefile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The definition of a table, as libmdb parses it once its pages are checked, and the pages that
// hold the table's rows.
namespace virn::jetextract {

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

struct TableDefFree
{
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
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

/// The definition of the table whose definition starts on page `number`.
Definition readDefinition(PageFile& pages, std::uint64_t number);

/// The table's data pages in ascending order, from its usage map.
std::vector<std::uint64_t> dataPages(PageFile& file, const Definition& table);

} // namespace virn::jetextract
