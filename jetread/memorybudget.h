#pragma once

#include "jetdamage.h"
#include "jetmessage.h"

#include <cstddef>

namespace virn::jetextract {

// Bounds the memory a file can make the reader and its caller use: every row and every field,
// null or not, is charged what it costs the caller, and its text twice its bytes (a text is
// UTF-16). A hostile file may point many fields at the same data or pack its pages with empty
// rows; a real one costs well below the bound.
class Budget
{
public:
    explicit Budget(size_t imageSize) : m_left(jetmessage::memoryLimit(imageSize)) {}
    void take(size_t bytes)
    {
        if (bytes > m_left)
            damaged(u"данных больше, чем может вместить файл");
        m_left -= bytes;
    }

private:
    size_t m_left;
};

} // namespace virn::jetextract
