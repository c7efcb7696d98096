// Feeds arbitrary bytes, as the contents of a data.mdb, to the reading that the reader program
// virn-jetread runs (the same function its main() calls), and its message to the decoding that
// the programs run: first the table virn with the quest's fields, and for a file without it the
// general table of the Jet 3 fixture. Run-time errors are the reader's expected way to refuse a
// file; anything else (a crash, a hang, a sanitizer report, an exception of another kind) is a
// fault.
#include "jetextract.h"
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
        const std::string message = jetextract::extractTable(
            data, size, table, jetfile::detail::fieldsOf(QString::fromLatin1(table)));
        const int error = virn::testing::errorOf([&] {
            jetfile::detail::decodeTable(QByteArray(message.data(), qsizetype(message.size())),
                                         QStringLiteral("data.mdb"));
        });
        if (error != err::kTableNotFound)
            break;
    }
    return 0;
}
