#pragma once

#include "jetfile.h"
#include "jetmessage.h"
#include "questtable.h"

#include <QByteArray>

#include <chrono>
#include <cstddef>

// The second half of readTable(): the decoding of the message of the reader program
// virn-jetread, which the caller runs.
namespace virn::jetfile::detail {

/// The fields readTable() asks the reader for: those of the quest's table when `tableName` is
/// it, otherwise none (every column).
std::vector<std::string> fieldsOf(const QString& tableName);

/// The most memory, in bytes, that reading a Jet file of `imageSize` bytes may cost its caller:
/// the table, and the message that carries it. A file whose table would cost more is damaged.
inline std::size_t memoryLimit(std::size_t imageSize)
{
    return jetmessage::memoryLimit(imageSize);
}

/// The table a message of extractTable() carries. Raises the error the message carries, named
/// after `fileName`, or 3049 when the message is not whole or `deadline` passes while decoding.
Table decodeTable(
    const QByteArray& message, const QString& fileName,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

/// Far beyond what reading the largest quest takes; a reader busy longer is stopped and the
/// file taken for damaged.
constexpr std::chrono::seconds kReadTimeLimit{30};

/// The reader program that readTable() starts from now on, and the time it may take. For the
/// tests and benchmarks, which lie elsewhere than the programs; the programs find it beside
/// them.
void setReaderProgram(const QString& program, std::chrono::milliseconds timeLimit = kReadTimeLimit);

/// The reader program readTable() starts: the one set, or the one at its place relative to
/// this program's folder.
QString readerProgram();

} // namespace virn::jetfile::detail
