/*
 * Builds the reply in one string. The start marker is added at construction, numbers and UTF-16
 * strings as they are written, and the end marker at finish(), after which the writer is spent.
 */
#pragma once

#include "jetmessage.h"
#include "jettext.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace virn::jetextract {

// The message that extractTable() returns (see jetmessage.h).
class MessageWriter
{
public:
    explicit MessageWriter(size_t expected = 0)
    {
        m_bytes.reserve(expected);
        m_bytes.append(jetmessage::kStart, jetmessage::kMarkerSize);
    }
    void number(std::uint32_t n) { m_bytes.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void string(const Text& s)
    {
        // A string is its length in UTF-16 units followed by the units, so "ab" is 2 followed by 4
        // bytes.
        number(std::uint32_t(s.size()));
        m_bytes.append(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t));
    }
    void string(const std::optional<Text>& s)
    {
        if (s)
            string(*s);
        else
            number(jetmessage::kNullString);
    }
    // A number written later, by fill().
    size_t placeholder()
    {
        number(0);
        // An offset rather than a pointer, so it stays valid as the string grows.
        return m_bytes.size() - sizeof(std::uint32_t);
    }
    void fill(size_t at, std::uint32_t n) { std::memcpy(m_bytes.data() + at, &n, sizeof n); }
    std::string finish()
    {
        m_bytes.append(jetmessage::kEnd, jetmessage::kMarkerSize);
        return std::move(m_bytes);
    }

private:
    std::string m_bytes;
};

} // namespace virn::jetextract
