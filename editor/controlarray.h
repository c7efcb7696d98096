#pragma once

#include "runtimeerror.h"

#include <map>

namespace virn::editor {

/// Controls of one kind that share a name and are told apart by an index, as `txtFields(7)`.
/// An index may be left out; using one that has no member raises 9.
template <typename Control> class ControlArray
{
public:
    void add(int index, Control* control) { m_members[index] = control; }

    Control& operator()(int index) const
    {
        const auto found = m_members.find(index);
        if (found == m_members.end())
            throw err::subscriptOutOfRange();
        return *found->second;
    }

    bool contains(int index) const { return m_members.count(index) != 0; }

private:
    std::map<int, Control*> m_members;
};

} // namespace virn::editor
