/*
 * Runs the typed LoopBehaviour suite against VirtualLoop, through a driver that owns the loop and
 * passes both ways of running it straight through.
 */
#include "runtime/VirtualLoop.hpp"
#include "support/LoopBehaviour.hpp"

namespace quillmar::behaviour {
namespace {

struct VirtualDriver {
    VirtualLoop virtualLoop;

    Loop& loop() { return virtualLoop; }

    bool runUntil(const std::function<bool()>& done, Duration limit) {
        return virtualLoop.runUntil(done, limit);
    }
    void runFor(Duration d) { virtualLoop.runFor(d); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Virtual, LoopBehaviour, VirtualDriver);

} // namespace
} // namespace quillmar::behaviour
