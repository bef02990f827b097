#pragma once

// A session test with the whole backend bundled on the program's Qt loop, as the program runs it.

#include "X11Supplied.hpp"
#include "X11TestSession.hpp"

#include "runtime/qt/QtLoop.hpp"

#include <QCoreApplication>

#include <memory>
#include <optional>

namespace quillmar::x11test {

class LoopSessionTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (HasFatalFailure())
            return;
        application = std::make_unique<QCoreApplication>(argc, argv);
        loop = std::make_unique<QtLoop>();
        bundle.emplace(platform->bundle(*loop, *loop, parts.supplied()));
    }
    void TearDown() override {
        bundle.reset();
        platform.reset();
        loop.reset();
        application.reset();
    }

    int argc = 1;
    char name[10] = "x11-tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QtLoop> loop;
    SuppliedParts parts;
    std::optional<Platform> bundle;
};

} // namespace quillmar::x11test
