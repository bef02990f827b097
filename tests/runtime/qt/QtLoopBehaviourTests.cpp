#include "runtime/qt/QtLoop.hpp"
#include "support/LoopBehaviour.hpp"

#include <QCoreApplication>

namespace quillmar::behaviour {
namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "quillmar_runtime_qt_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct QtDriver {
    QCoreApplication& app = application(); // before the loop
    QtLoop qtLoop;

    Loop& loop() { return qtLoop; }
    bool runUntil(const std::function<bool()>& done, Duration limit) { return qtLoop.runUntil(done, limit); }
    void runFor(Duration d) { qtLoop.runFor(d); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, LoopBehaviour, QtDriver);

} // namespace
} // namespace quillmar::behaviour
