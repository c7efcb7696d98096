#pragma once

#include "jetextract.h"
#include "jetreader.h"

#include <QByteArray>

#include <cstddef>

namespace virn::jetfile::detail {

/// Reads table `tableName` from the bytes of a Jet file and returns a message for
/// decodeTable(), as the reader program does. For the tests and the benchmarks, which link the
/// reader's library; the programs only start the reader program.
inline QByteArray extractTable(const void* image, std::size_t size, const QString& tableName)
{
    const std::string message =
        jetextract::extractTable(image, size, tableName.toStdString(), fieldsOf(tableName));
    return QByteArray(message.data(), qsizetype(message.size()));
}

} // namespace virn::jetfile::detail
