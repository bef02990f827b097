/*
 * Runs the shared typed LoopBehaviour suite against QtLoop, through a driver that obtains the
 * application object first and passes the suite's calls on to its own loop.
 */
#include "runtime/qt/QtLoop.hpp"
#include "runtime/qt/TestApplication.hpp"
#include "support/LoopBehaviour.hpp"

namespace quillmar::behaviour {
namespace {

struct QtDriver {
    QCoreApplication& app = testApplication(); // before the loop
    QtLoop qtLoop;

    Loop& loop() { return qtLoop; }
    bool runUntil(const std::function<bool()>& done, Duration limit) { return qtLoop.runUntil(done, limit); }
    void runFor(Duration d) { qtLoop.runFor(d); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, LoopBehaviour, QtDriver);

} // namespace
} // namespace quillmar::behaviour
