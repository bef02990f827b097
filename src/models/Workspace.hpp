#pragma once

// A saved arrangement of windows over several displays.

#include "models/DisplayInfo.hpp"
#include "models/Tiling.hpp"
#include "models/UUID.hpp"
#include "models/WindowAssignment.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmar {

struct Workspace {
    UUID id = UUID::random();
    std::string name{};
    Tiling layout = Tiling::grid;
    // None when no per-display layouts were recorded, which differs from an empty map.
    std::optional<std::map<std::string, Tiling>> displayLayouts{};
    std::vector<WindowAssignment> assignments{};
    std::vector<DisplayInfo> displays{};
    bool launchMissing = false;

    // A workspace with a new id.
    static Workspace make(std::string name, Tiling layout,
                          std::optional<std::map<std::string, Tiling>> displayLayouts,
                          std::vector<WindowAssignment> assignments, std::vector<DisplayInfo> displays,
                          bool launchMissing = false) {
        return Workspace{UUID::random(),         std::move(name),     layout,       std::move(displayLayouts),
                         std::move(assignments), std::move(displays), launchMissing};
    }

    friend bool operator==(const Workspace&, const Workspace&) = default;
};

} // namespace quillmar
