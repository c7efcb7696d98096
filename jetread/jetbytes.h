#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The bytes of a Jet file and the little-endian numbers in them.
namespace virn::jetextract {

using Bytes = std::span<const std::uint8_t>;
using Page = std::vector<std::uint8_t>;

inline std::uint16_t u16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

inline std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline std::uint64_t u64(const std::uint8_t* p)
{
    return std::uint64_t(u32(p)) | std::uint64_t(u32(p + 4)) << 32;
}

} // namespace virn::jetextract
