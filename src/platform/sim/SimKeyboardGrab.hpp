#pragma once

// A simulated keyboard grab: tests press keys and take the keyboard away; the grab can be refused.
// Deliveries come on a later loop turn, as the platform's do, and only to the grab held then.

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

    void grab(std::function<void(const KeyPress&)> onKey, std::function<void()> onLost) override;
    void release() override;

    // The user presses a key; it reaches the grab held when the delivery runs, or nobody.
    void press(std::uint32_t keyCode, std::uint64_t modifierFlags = 0) {
        press(KeyPress{keyCode, modifierFlags});
    }
    void press(KeyPress key);
    // Another program takes the keyboard.
    void takeAway();

    bool held() const { return held_ != nullptr; }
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
    std::size_t grabs_ = 0;
};

} // namespace quillmar
