#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The one check of a Jet file's first page, for the format check and for the reader program.
namespace virn::jetsignature {

enum class Version
{
    None, ///< no Jet 3 or Jet 4 file
    Jet3, ///< 2 KiB pages
    Jet4, ///< 4 KiB pages
};

/// Bytes of the head that version() looks at.
constexpr std::size_t kHeadSize = 0x15;

/// The Jet version a file has by its first `headSize` bytes and its size: byte 0 is 0, bytes
/// 4..19 name the engine and byte 0x14 is the version, 0 for Jet 3 and 1 for Jet 4. Later
/// versions, and a file shorter than its first page, are no Jet 3/4 file.
inline Version version(const unsigned char* head, std::size_t headSize, std::uint64_t fileSize)
{
    static constexpr char kSignature[] = "Standard Jet DB";
    if (headSize < kHeadSize || head[0] != 0 ||
        std::memcmp(head + 4, kSignature, sizeof kSignature) != 0)
        return Version::None;
    if (head[0x14] == 0 && fileSize >= 2048)
        return Version::Jet3;
    if (head[0x14] == 1 && fileSize >= 4096)
        return Version::Jet4;
    return Version::None;
}

/// The size of the pages of a file of `version`.
constexpr std::size_t pageSize(Version version)
{
    return version == Version::Jet3 ? 2048 : 4096;
}

} // namespace virn::jetsignature
