#pragma once

// A simulated keyboard grab: tests press keys, take the keyboard away and take the grab's window from
// the screen; the grab can be refused. Deliveries come on a later loop turn, as the platform's do, and
// only to the grab held then.

#include "platform/KeyboardGrab.hpp"
#include "runtime/Loop.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillmar {

class SimKeyboardGrab final : public KeyboardGrab {
public:
    explicit SimKeyboardGrab(Loop& loop) : loop_(loop) {}
    SimKeyboardGrab(const SimKeyboardGrab&) = delete;
    SimKeyboardGrab& operator=(const SimKeyboardGrab&) = delete;

    void grab(std::function<void(const KeyPress&)> onKey, std::function<void()> onLost,
              std::uint64_t window) override;
    void release() override;

    // The user presses a key; it reaches the grab held when the delivery runs, or nobody.
    void press(std::uint32_t keyCode, std::uint64_t modifierFlags = 0) {
        press(KeyPress{keyCode, modifierFlags});
    }
    void press(KeyPress key);
    // Another program takes the keyboard.
    void takeAway();
    // Another program unmaps the window the grab was taken for: that ends it, not one for the whole
    // screen.
    void unmapWindow();

    bool held() const { return held_ != nullptr; }
    // The window of the last grab.
    std::uint64_t window() const { return window_; }
    std::size_t grabs() const { return grabs_; }
    // While set, every grab is refused: it is lost at once.
    bool refuse = false;

private:
    struct Held {
        std::function<void(const KeyPress&)> onKey;
        std::function<void()> onLost;
    };

    void lose(const std::shared_ptr<Held>& held);

    Loop& loop_;
    std::shared_ptr<Held> held_;
    std::uint64_t window_ = wholeScreen;
    std::size_t grabs_ = 0;
};

} // namespace quillmar
