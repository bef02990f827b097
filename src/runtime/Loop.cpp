#include "runtime/Loop.hpp"

#include <cassert>

namespace quillmar {

Loop::~Loop() {
    // An implementation that forgot destroyTasks() would leak every unfinished frame.
    assert(frames_.empty());
}

void Loop::destroyTasks() {
    while (!frames_.empty()) {
        auto frames = std::move(frames_);
        frames_.clear();
        for (void* address : frames) {
            std::coroutine_handle<>::from_address(address).destroy();
        }
    }
}

} // namespace quillmar
