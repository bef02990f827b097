#pragma once

// Watching file descriptors for readability on the loop (the X11 connection). Kept apart from Loop so a
// backend can ask for it without knowing which loop implements it; the virtual loop has no descriptors.

#include "runtime/Loop.hpp"

#include <cstdint>

namespace quillmar {

// Identifies a watch; 0 is never issued.
using WatchId = std::uint64_t;

class DescriptorWatcher {
public:
    virtual ~DescriptorWatcher() = default;

    // Calls `fn` on the loop whenever `fd` has data to read, until stopWatching(). 0 when `fd` is invalid.
    virtual WatchId watchReadable(int fd, Callback fn) = 0;

    // Harmless for an id already stopped.
    virtual void stopWatching(WatchId id) = 0;
};

} // namespace quillmar
