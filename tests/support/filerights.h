#pragma once

// For root, who writes anywhere: gives up the rights that pass over a file's permissions, so
// that a test's read-only folder holds, while the process stays root and so still reaches the
// build tree and the test folders wherever they are (a private clone in a mode-0700 folder
// too, which another user could not enter).
namespace virn::testing {

/// Takes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the calling thread for good: out of the
/// bounding set, so that a program it runs does not get them back, and out of the sets it holds
/// and hands on. Capabilities belong to a thread: call it before the process starts a thread
/// that touches files. Makes only system calls, so it may run between fork and exec. Returns
/// false when a right could not be given up; does nothing (and succeeds) for another user.
bool dropFileRightsOverride();

} // namespace virn::testing
