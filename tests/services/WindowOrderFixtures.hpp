/*
 * Builds managed windows from a process, a frame and a title, and reads the titles back in order,
 * so that a test can compare an ordering as a plain list of strings.
 */
#pragma once

// Managed windows told apart by title, for the tests of window ordering.

#include "models/ManagedWindow.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillmar::testing {

inline ManagedWindow makeWindow(std::int32_t pid, Rect frame, std::string title = "",
                                bool minimized = false) {
    ManagedWindow window;
    // The random part keeps two windows of one process apart by id even when their frames are
    // equal.
    window.id = WindowID{pid, UUID::random()};
    window.title = std::move(title);
    window.frame = frame;
    window.minimized = minimized;
    return window;
}

using Titles = std::vector<std::string>;

inline Titles titles(const std::vector<ManagedWindow>& windows) {
    Titles result;
    for (const ManagedWindow& w : windows)
        result.push_back(w.title);
    return result;
}

} // namespace quillmar::testing
