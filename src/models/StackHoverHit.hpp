#pragma once

// Which stacked window lies under the pointer, as far as the accessibility interface can tell.

#include "models/WindowID.hpp"

namespace quillmar {

class StackHoverHit {
public:
    enum class Kind { member, blocked, unavailable };

    // No usable answer until there is one.
    StackHoverHit() = default;

    // The pointer is over this candidate's window or an element inside it.
    static StackHoverHit member(WindowID id) { return StackHoverHit(Kind::member, id); }
    // Something covers the candidates there: another process's element, or a sheet.
    static StackHoverHit blocked() { return StackHoverHit(Kind::blocked, {}); }
    // No usable answer; the caller decides by other means.
    static StackHoverHit unavailable() { return StackHoverHit(Kind::unavailable, {}); }

    Kind kind() const { return kind_; }
    // The candidate of a `member` answer.
    const WindowID& window() const { return window_; }

    friend bool operator==(const StackHoverHit&, const StackHoverHit&) = default;

private:
    StackHoverHit(Kind kind, WindowID window) : kind_(kind), window_(window) {}

    Kind kind_ = Kind::unavailable;
    WindowID window_;
};

} // namespace quillmar
