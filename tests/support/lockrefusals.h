#pragma once

// While it lives, every SQLite connection that opens a file in this process goes through a
// file system layer that tells when the file refused a lock (another connection held it), so
// that a test waits for a connection to be really waiting instead of sleeping and hoping.
namespace virn::testing {

class LockRefusals
{
public:
    LockRefusals();
    ~LockRefusals();
    LockRefusals(const LockRefusals&) = delete;
    LockRefusals& operator=(const LockRefusals&) = delete;

    /// How many locks the connections opened since this object was made have been refused.
    int count() const;
    /// Waits until they have been refused more than `count` locks, at most a minute; returns
    /// false when they were not.
    bool waitBeyond(int count) const;
};

} // namespace virn::testing
