/*
 * Takes the two capabilities that pass over file permissions away from root: first out of the
 * bounding set with prctl, then out of the effective, permitted and inheritable sets through raw
 * capget and capset calls. For any other user it returns true at once.
 */
#include "filerights.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace virn::testing {

bool dropFileRightsOverride()
{
    if (::geteuid() != 0)
        return true; // the file's permissions hold already
    constexpr int kRights[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    for (const int capability : kRights) {
        // Only a capability still in the bounding set is dropped; PR_CAPBSET_READ answers 1 for
        // one that is there.
        if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1 &&
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
            return false;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : kRights) {
        // Version 3 keeps each set in 32-bit words: capability / 32 picks the word and capability
        // % 32 the bit in it.
        const unsigned bit = 1U << (capability % 32);
        auto& set = data[capability / 32];
        set.effective &= ~bit;
        set.permitted &= ~bit;
        set.inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace virn::testing
