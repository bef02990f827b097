#pragma once

// A named group as stored; shares its id with the live group.

#include "models/UUID.hpp"
#include "models/WindowAssignment.hpp"

#include <string>
#include <vector>

namespace quillmar {

struct SavedGroup {
    UUID id{};
    std::string name{};
    std::vector<WindowAssignment> windows{}; // in member order

    friend bool operator==(const SavedGroup&, const SavedGroup&) = default;
};

} // namespace quillmar
