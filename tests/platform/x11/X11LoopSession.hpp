#pragma once

// A session test with the whole backend bundled on the program's Qt loop, as the program runs it.

#include "X11TestSession.hpp"

#include "platform/MemoryUserDefaults.hpp"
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
        bundle.emplace(platform->bundle(*loop, *loop, urls, defaults));
    }
    void TearDown() override {
        bundle.reset();
        platform.reset();
        loop.reset();
        application.reset();
    }

    struct NoURLs final : URLOpener {
        bool open(std::string_view) override { return false; }
    };

    int argc = 1;
    char name[10] = "x11-tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QtLoop> loop;
    NoURLs urls;
    MemoryUserDefaults defaults;
    std::optional<Platform> bundle;
};

} // namespace quillmar::x11test
