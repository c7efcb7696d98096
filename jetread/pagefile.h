#pragma once

#include "jetbytes.h"

// glib first: mdbtools.h includes it inside extern "C", where glib's C++ parts cannot stand.
#include <glib.h>
#include <mdbtools.h>

#include <cstddef>
#include <cstdint>
#include <map>

namespace virn::jetextract {

constexpr std::uint8_t kDataPage = 0x01;
constexpr std::uint8_t kDefinitionPage = 0x02;
constexpr std::uint8_t kUsageMapPage = 0x05;
constexpr std::uint64_t kCatalogPage = 2; // the definition of MSysObjects
constexpr std::uint16_t kRowOffsetMask = 0x1fff;
// Our own: libmdb's row walk skips only rows flagged deleted and so also reads, where the row
// was moved, the pointer left in its place as a row of data.
constexpr std::uint16_t kDeletedRow = 0x8000; // deleted, or moved and reached through its pointer
constexpr std::uint16_t kMovedRow = 0x4000;   // holds a pointer to the row's data on another page

/// The pages of a Jet file that libmdb has opened, read in place from the file's image:
/// libmdb would only copy them. Only the pages of an encoded file are read through libmdb,
/// which decodes them; they are kept for the next asks, at most the file's size.
class PageFile
{
public:
    PageFile(MdbHandle* mdb, const std::uint8_t* image, std::size_t imageSize)
        : m_mdb(mdb), m_image(image), m_jet4(mdb->f->jet_version == MDB_VER_JET4),
          m_pageSize(std::size_t(mdb->fmt->pg_size)), m_rowCountOffset(mdb->fmt->row_count_offset),
          m_pageCount(imageSize / m_pageSize)
    {}

    /// Page `number`; a page beyond the file is damage.
    Bytes page(std::uint64_t number)
    {
        if (number < m_pageCount && m_mdb->f->db_key == 0)
            return Bytes(m_image + number * m_pageSize, m_pageSize);
        return decodedPage(number);
    }

    MdbHandle* mdb() const { return m_mdb; }
    bool isJet4() const { return m_jet4; }
    std::size_t pageSize() const { return m_pageSize; }
    /// Where a data page holds the count of its row directory.
    std::size_t rowCountOffset() const { return m_rowCountOffset; }
    std::uint64_t pageCount() const { return m_pageCount; }

private:
    Bytes decodedPage(std::uint64_t number);

    MdbHandle* m_mdb;
    const std::uint8_t* m_image;
    bool m_jet4;
    std::size_t m_pageSize;
    std::size_t m_rowCountOffset;
    std::uint64_t m_pageCount;
    std::map<std::uint64_t, Page> m_decodedPages;
};

} // namespace virn::jetextract
