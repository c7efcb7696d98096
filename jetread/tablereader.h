#pragma once

#include "jetbytes.h"
#include "jettext.h"
#include "longvalues.h"
#include "memorybudget.h"
#include "messagewriter.h"
#include "pagefile.h"
#include "tabledefinition.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace virn::jetextract {

// One field of a row: absent means null; a boolean's value is its null-mask bit.
struct Field
{
    bool present = false;
    Bytes bytes;
};

/// Where a row lies on its data page, and its flags (deleted, moved).
struct RowSlot
{
    size_t start = 0;
    size_t end = 0;
    std::uint16_t flags = 0;
};

/// Reads a table of a Jet file that libmdb has opened: finds it in the catalog, walks its data
/// pages, cuts the rows into fields and writes their values as text into the message.
class TableReader
{
public:
    TableReader(MdbHandle* mdb, const std::uint8_t* image, std::size_t imageSize)
        : m_pages(mdb, image, imageSize), m_budget(imageSize), m_longValues(m_pages, m_budget),
          m_codePage(mdb->f->code_page)
    {}

    // Writes the table `tableName` into `message`: its columns (those of `fields` when given),
    // then its rows.
    void read(std::string_view tableName, const std::vector<std::string>& fields,
              MessageWriter& message);

private:
    std::uint64_t findTable(const std::string& foldedName);
    std::vector<RowSlot> rowSlots(Bytes data, std::uint64_t number) const;
    Bytes rowBytes(const Definition& table, Bytes data, RowSlot slot, std::uint64_t number);
    void crackRow(const Definition& table, Bytes row, std::uint64_t number,
                  std::vector<Field>& fields);
    template <typename OnRow> void scan(const Definition& table, OnRow&& onRow);
    void text(Bytes bytes, Text& out);
    std::optional<Text> value(const Column& column, const Field& field);
    // The field's value as text, into `out`; false for a null.
    bool valueInto(const Column& column, const Field& field, Text& out);

    PageFile m_pages;
    Budget m_budget;
    LongValues m_longValues;
    int m_codePage;
    std::unique_ptr<CodePageText> m_codePageText;
    Bytes m_movedPage;
    std::vector<std::size_t> m_offsets;
    Text m_text; ///< the field being written, its memory kept from field to field
};

} // namespace virn::jetextract
