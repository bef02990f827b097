#pragma once

// A rule for the windows of one application. `PlacementRule{}` is a new rule with a new id;
// equality covers every field so an edited rule no longer matches the one a placement carries.

#include "models/Snap.hpp"
#include "models/UUID.hpp"

#include <optional>
#include <string>

namespace quillmar {

struct PlacementRule {
    UUID id = UUID::random();
    std::string bundle{};
    std::string titleContains{}; // empty matches any title
    std::optional<std::string> display{};
    std::optional<Snap> region{};
    bool floating = false;
    bool excluded = false;
    bool enabled = true;

    friend bool operator==(const PlacementRule&, const PlacementRule&) = default;
};

} // namespace quillmar
