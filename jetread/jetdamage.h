#pragma once

#include "jettext.h"

#include <utility>

// What makes the reading of a Jet file stop: the file is damaged, or has no such table.
namespace virn::jetextract {

// What makes the file unreadable; it becomes error 3049 with this detail.
struct Damage
{
    Text detail;
};

struct TableMissing
{
};

[[noreturn]] inline void damaged(Text detail)
{
    throw Damage{std::move(detail)};
}

} // namespace virn::jetextract
