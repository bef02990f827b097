#pragma once

// The machine woke from sleep: logind's PrepareForSleep(false) on the system bus. Without a system
// bus (a container, a minimal session) nothing is watched and nothing fires.
//
// Needs the Qt application object; calls back on the main loop.

#include <functional>
#include <memory>

namespace quillmar {

class SleepWatch {
public:
    explicit SleepWatch(std::function<void()> woke);
    ~SleepWatch();
    SleepWatch(const SleepWatch&) = delete;
    SleepWatch& operator=(const SleepWatch&) = delete;

    bool watching() const { return watching_; }

private:
    struct Receiver;

    std::unique_ptr<Receiver> receiver_;
    bool watching_ = false;
};

} // namespace quillmar
