#pragma once

// A layout of zones, made in the layout editor or taken from the built-in layouts.

#include "models/UUID.hpp"
#include "models/Zone.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmar {

struct CustomLayout {
    UUID id = UUID::random();
    std::string name{};
    std::optional<std::string> display{}; // none: not tied to one display
    std::vector<Zone> zones{};            // windows are distributed over them in this order
    double gap = 0;
    double margin = 0;
    // Only true offers drag targets, yet absent and false stay distinct so a stored layout
    // reads back equal to itself.
    std::optional<bool> useForDrag{};

    // A layout with a new id.
    static CustomLayout make(std::string name, std::optional<std::string> display, std::vector<Zone> zones,
                             double gap, double margin, std::optional<bool> useForDrag = std::nullopt) {
        return CustomLayout{UUID::random(), std::move(name), std::move(display), std::move(zones), gap,
                            margin,         useForDrag};
    }

    friend bool operator==(const CustomLayout&, const CustomLayout&) = default;
};

} // namespace quillmar
