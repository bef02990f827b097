#pragma once

// A started coordinator over the simulated desktop with helpers to open windows, find their snapshots
// and count the frames written to them.

#include "support/SimApp.hpp"

#include <algorithm>
#include <string>

namespace quillmar::testing {

struct PlacementTest : SimAppTest {
    // Usable rectangle of the first screen in the global space: (0, 25, 1440, 875).
    static constexpr Rect usable{0, 25, 1440, 875};

    // Opens a window of its own application (one per pid) with a title to find it by.
    AXElement open(std::int32_t pid, Rect frame, const std::string& title, SimWindow spec = {}) {
        addApp(pid);
        spec.title = title;
        spec.frame = frame;
        return sim.desktop.openWindow(pid, spec);
    }

    // Starts trusted and lets the first discovery finish.
    void begin() {
        start();
        ASSERT_TRUE(app().trusted.get());
    }

    // A refresh as a window notification starts it, run to the end with what it sets off.
    void refresh(bool reflow = false) {
        app().requestRefresh(reflow);
        loop.runUntilIdle();
    }

    ManagedWindow snapshot(const std::string& title) {
        const auto& list = app().windows.get();
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const ManagedWindow& window) { return window.title == title; });
        EXPECT_NE(found, list.end()) << title;
        return found == list.end() ? ManagedWindow{} : *found;
    }

    WindowID id(const std::string& title) { return snapshot(title).id; }
    Rect frame(AXElement window) { return sim.desktop.window(window).frame; }

    std::size_t positionWrites() const {
        std::size_t count = 0;
        for (const SimCall& call : sim.desktop.calls(SimCallKind::write))
            if (call.name == AXName::position)
                ++count;
        return count;
    }
};

} // namespace quillmar::testing
