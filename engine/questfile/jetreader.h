#pragma once

#include "jetfile.h"

#include <QByteArray>

#include <chrono>
#include <cstddef>

// The two halves of readTable(), apart so that the fuzz target runs the same code without the
// helper process between them.
namespace virn::jetfile::detail {

/// Reads table `tableName` from the bytes of a Jet file and returns a message for
/// decodeTable(): the table, or the number and detail of the error met. Runs libmdb, which is
/// not hardened against hostile files, so readTable() calls it in a helper process.
QByteArray extractTable(const void* image, std::size_t size, const QString& tableName);

/// The most memory, in bytes, that reading a Jet file of `imageSize` bytes may cost its caller:
/// the table, and the message that carries it. A file whose table would cost more is damaged.
std::size_t memoryLimit(std::size_t imageSize);

/// The table a message of extractTable() carries. Raises the error the message carries, named
/// after `fileName`, or 3049 when the message is not whole or `deadline` passes while decoding.
Table decodeTable(
    const QByteArray& message, const QString& fileName,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

} // namespace virn::jetfile::detail
