#pragma once

// A simulated desktop on a virtual loop, with helpers to run the accessibility service's operations to
// their end and to script a desktop of standard applications and windows.

#include "models/DisplayInfo.hpp"
#include "models/RunningApp.hpp"
#include "platform/Log.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "runtime/Task.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmar::testing {

template <class T>
Task<void> captureInto(Task<T> task, std::optional<T>* result, bool* finished) {
    *result = co_await std::move(task);
    *finished = true;
}

inline Task<void> finishInto(Task<void> task, bool* finished) {
    co_await std::move(task);
    *finished = true;
}

// The result of an operation started with SimFixture::start, readable once the loop has run it.
template <class T>
struct Running {
    TaskHandle handle;
    std::optional<T> result;
    bool finished = false;
};

struct SimFixture {
    VirtualLoop loop;
    SimDesktop desktop{loop};
    MemoryLog log;

    // Runs the task to its end, letting virtual time pass for its waits.
    template <class T>
    T run(Task<T> task) {
        std::optional<T> result;
        bool finished = false;
        spawn(loop, captureInto(std::move(task), &result, &finished));
        loop.runUntilIdle();
        EXPECT_TRUE(finished) << "the operation did not finish";
        return finished ? std::move(*result) : T{};
    }

    void run(Task<void> task) {
        bool finished = false;
        spawn(loop, finishInto(std::move(task), &finished));
        loop.runUntilIdle();
        EXPECT_TRUE(finished) << "the operation did not finish";
    }

    // Starts the task without running the loop, for tests that cancel it or interleave others.
    template <class T>
    void start(Task<T> task, Running<T>& running) {
        running.handle = spawn(loop, captureInto(std::move(task), &running.result, &running.finished));
    }

    // An application with standard windows, in the order given (the first ends up frontmost).
    RunningApp addApp(std::int32_t pid, const std::vector<Rect>& frames = {}, std::string name = {}) {
        if (name.empty())
            name = "App " + std::to_string(pid);
        const std::string bundle = "test.app" + std::to_string(pid);
        desktop.addApplication(SimApplication{.pid = pid, .bundle = bundle, .name = name});
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
            desktop.openWindow(pid, SimWindow{.frame = *frame});
        return RunningApp{pid, name, bundle, false};
    }

    // The application's windows front to back.
    std::vector<AXElement> windowsOf(std::int32_t pid) {
        std::vector<AXElement> list;
        for (AXElement window : desktop.zOrder())
            if (desktop.windowOwner(window) == pid)
                list.push_back(window);
        return list;
    }

    static std::vector<DisplayInfo> oneDisplay() {
        return {DisplayInfo{"MAIN", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true}};
    }
};

} // namespace quillmar::testing
