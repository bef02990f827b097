#pragma once

// The identity of a managed window for one run. The token is new every time a window is first
// identified, so a WindowID is never stored.

#include "models/HashCombine.hpp"
#include "models/UUID.hpp"

#include <cstdint>

namespace quillmar {

struct WindowID {
    std::int32_t pid = 0;
    UUID token{};

    friend bool operator==(const WindowID&, const WindowID&) = default;
};

} // namespace quillmar

template <>
struct std::hash<quillmar::WindowID> {
    std::size_t operator()(const quillmar::WindowID& id) const noexcept {
        std::size_t seed = 0;
        quillmar::hashCombine(seed, id.pid);
        quillmar::hashCombine(seed, id.token);
        return seed;
    }
};
