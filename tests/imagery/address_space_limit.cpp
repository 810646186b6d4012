/*
 * Lowers the soft RLIMIT_AS to what the process maps now plus the headroom, and puts the saved
 * limits back on destruction if the lowering took effect.
 */
#include "tests/imagery/address_space_limit.h"

#include <fstream>
#include <string>

namespace {
// VmSize of /proc/self/status, in bytes; 0 when it cannot be read.
size_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmSize:") {
            size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}
} // namespace

AddressSpaceLimit::AddressSpaceLimit(size_t headroomBytes) {
    const size_t mapped = mappedBytes();
    if (mapped == 0 || getrlimit(RLIMIT_AS, &saved_) != 0) {
        return;
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = mapped + headroomBytes;
    // An unlimited soft limit compares as the largest value, so it is lowered too; a limit already
    // at or below the target is left alone and active_ stays false.
    active_ = lowered.rlim_cur < saved_.rlim_cur && setrlimit(RLIMIT_AS, &lowered) == 0;
}

AddressSpaceLimit::~AddressSpaceLimit() {
    if (active_) {
        setrlimit(RLIMIT_AS, &saved_);
    }
}
