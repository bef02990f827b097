#pragma once

// Simulated screens, set in the platform's bottom-left space. Every change is announced to the
// observers on a later turn of the loop, the way a real desktop posts new screen parameters after a
// rearrangement.

#include "platform/Screens.hpp"
#include "runtime/Loop.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace quillmar {

class SimScreens final : public Screens {
public:
    explicit SimScreens(Loop& loop) : loop_(loop) {}
    SimScreens(const SimScreens&) = delete;
    SimScreens& operator=(const SimScreens&) = delete;

    std::vector<ScreenDescription> screens() override { return screens_; }
    std::optional<UUID> displayUUID(std::uint32_t displayNumber) override;
    ScreenObserverToken addParametersObserver(std::function<void()> changed) override;
    void removeParametersObserver(ScreenObserverToken token) override;

    // Appends a screen (the first one added holds the menu bar); a UUID is kept for its display number.
    void add(ScreenDescription screen, std::optional<UUID> uuid = std::nullopt);
    // Removes the screen at that place in the list; out of range changes nothing.
    void remove(std::size_t index);
    // Replaces the whole arrangement in one change.
    void rearrange(std::vector<ScreenDescription> screens);
    void setUUID(std::uint32_t displayNumber, std::optional<UUID> uuid);

    std::size_t observerCount() const { return observers_.size(); }

private:
    void announce();
    void deliver();

    Loop& loop_;
    // Lets announcements still queued notice that the screens are gone.
    std::shared_ptr<SimScreens*> self_ = std::make_shared<SimScreens*>(this);

    std::vector<ScreenDescription> screens_;
    std::map<std::uint32_t, UUID> uuids_;
    std::map<ScreenObserverToken, std::function<void()>> observers_;
    ScreenObserverToken nextToken_ = 1;
};

} // namespace quillmar
