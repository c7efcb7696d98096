#pragma once

#include <cstddef>
#include <cstdint>

// The message in which the reader program hands a Jet table to the programs: "VJT1", the
// status (0 for success, else the number of the error met), then either the error's detail or
// the columns and the rows, and "VEND". A string is its length in UTF-16 units (kNullString
// for null) and the units; counts are 32-bit; all little-endian.
namespace virn::jetmessage {

constexpr char kStart[] = "VJT1";
constexpr char kEnd[] = "VEND";
constexpr std::size_t kMarkerSize = 4;
constexpr std::uint32_t kNullString = 0xffffffff;

// The statuses, the numbers of the run-time errors they become.
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kFileNotFound = 3024;
constexpr std::uint32_t kDatabaseDamaged = 3049;
constexpr std::uint32_t kTableNotFound = 3078;
constexpr std::uint32_t kUnrecognizedFormat = 3343;

/// What a row and a field of the table cost the program that reads the message, beyond the
/// text itself: the row's vector, and each field's std::optional<QString> (a null too).
constexpr std::size_t kRowCost = 24 + 16;
constexpr std::size_t kFieldCost = 32;

/// The most memory, in bytes, that reading a Jet file of `imageSize` bytes may cost: the
/// table, and the message that carries it. A file whose table would cost more is damaged.
constexpr std::size_t memoryLimit(std::size_t imageSize)
{
    return imageSize * 16 + (std::size_t(1) << 20);
}

} // namespace virn::jetmessage
