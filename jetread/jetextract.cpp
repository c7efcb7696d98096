#include "jetextract.h"

#include "jetdamage.h"
#include "jetmessage.h"
#include "jetsignature.h"
#include "messagewriter.h"
#include "tablereader.h"

#include <algorithm>
#include <memory>
#include <new>

namespace virn::jetextract {

namespace {

struct MdbCloser
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};

std::string errorMessage(std::uint32_t status, const Text& detail)
{
    MessageWriter message;
    message.number(status);
    message.string(detail);
    return message.finish();
}

} // namespace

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
        TableReader(mdb.get(), bytes, size).read(tableName, fields, message);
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
