// Feeds arbitrary bytes, as the contents of a data.mdb, to the Jet file reader: first the
// table virn, and for a file without it the general table of the Jet 3 fixture. Run-time errors
// are the reader's expected way to refuse a file; anything else (a crash, a hang, a sanitizer
// report, an exception of another kind) is a fault.
#include "jetreader.h"
#include "runtimeerror.h"
#include "testhelpers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace virn;
    // A file that does not end on a page boundary is refused before any page is read; whole
    // pages keep the mutations that insert or erase bytes useful.
    if (size > 0x14)
        size -= size % (data[0x14] == 0 ? 2048 : 4096);
    for (const char* table : {"virn", "Table1"}) {
        const QByteArray message =
            jetfile::detail::extractTable(data, size, QString::fromLatin1(table));
        const int error = virn::testing::errorOf(
            [&] { jetfile::detail::decodeTable(message, QStringLiteral("data.mdb")); });
        if (error != err::kTableNotFound)
            break;
    }
    return 0;
}
