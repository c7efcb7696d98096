#include "pagefile.h"

#include "jetdamage.h"

namespace virn::jetextract {

// Reads a page through libmdb once and caches the copy by page number. std::map never moves its
// entries, so the spans it returns stay valid.
Bytes PageFile::decodedPage(std::uint64_t number)
{
    if (number >= m_pageCount)
        damaged(u"страница " + decimal(number) + u" за пределами файла");
    Page& decoded = m_decodedPages[number];
    if (decoded.empty()) {
        if (mdb_read_alt_pg(m_mdb, number) != ssize_t(m_pageSize))
            damaged(u"страница " + decimal(number) + u" за пределами файла");
        decoded.assign(m_mdb->alt_pg_buf, m_mdb->alt_pg_buf + m_pageSize);
    }
    return decoded;
}

} // namespace virn::jetextract
