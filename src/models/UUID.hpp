#pragma once

// A 128-bit universally unique identifier. Printed in upper case: stored ids and action
// identifiers are compared as whole strings, so every printer must agree.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil UUID (all zero). Use UUID::random() for a fresh identifier.
    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    // A fresh random version-4 UUID.
    static UUID random();
    // Accepts the canonical 8-4-4-4-12 hexadecimal form in either case; anything else is none.
    static std::optional<UUID> parse(std::string_view text);

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const UUID&, const UUID&) = default;
    friend auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_{};
};

} // namespace quillmar

template <>
struct std::hash<quillmar::UUID> {
    std::size_t operator()(const quillmar::UUID& uuid) const noexcept {
        std::size_t h = 0;
        for (auto b : uuid.bytes())
            h = h * 131 + b;
        return h;
    }
};
