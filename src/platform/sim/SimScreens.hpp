#pragma once

// Simulated screens, set in the platform's bottom-left space. Every change tells the observers at
// once, the way a real desktop announces new screen parameters after a rearrangement.

#include "platform/Screens.hpp"

#include <cstddef>
#include <map>
#include <vector>

namespace quillmar {

class SimScreens final : public Screens {
public:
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

    std::vector<ScreenDescription> screens_;
    std::map<std::uint32_t, UUID> uuids_;
    std::map<ScreenObserverToken, std::function<void()>> observers_;
    ScreenObserverToken nextToken_ = 1;
};

} // namespace quillmar
