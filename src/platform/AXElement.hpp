#pragma once

// An opaque handle to one accessibility object (the system-wide element, an application, a
// window, a control). Copyable; two handles are equal exactly when they name the same object.
// A backend never hands out the token of a destroyed object again, so a stale handle can never
// come to mean a new window.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quillmar {

class AXElement {
public:
    constexpr AXElement() = default;
    constexpr explicit AXElement(std::uint64_t token) : token_(token) {}

    constexpr std::uint64_t token() const { return token_; }
    constexpr explicit operator bool() const { return token_ != 0; }

    friend constexpr bool operator==(const AXElement&, const AXElement&) = default;

private:
    std::uint64_t token_ = 0;
};

} // namespace quillmar

template <>
struct std::hash<quillmar::AXElement> {
    std::size_t operator()(const quillmar::AXElement& element) const noexcept {
        return std::hash<std::uint64_t>{}(element.token());
    }
};
