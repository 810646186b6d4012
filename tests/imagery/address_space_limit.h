// A test-only ceiling on the process's address space, a given headroom above what it maps now:
// any larger allocation then fails for real, in the C library or the sanitizer's allocator alike
// (the latter returns null only with allocator_may_return_null=1).
#pragma once

#include <sys/resource.h>

#include <cstddef>

class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(size_t headroomBytes);
    ~AddressSpaceLimit(); // lifts the ceiling again
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool active() const { return active_; }

  private:
    rlimit saved_{};
    bool active_ = false;
};
