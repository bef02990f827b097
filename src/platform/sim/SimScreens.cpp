/*
 * Holds the screen list, a separate table of UUIDs by display number, and the observers told about
 * list changes. add, remove and rearrange change the list at once and post an announcement each,
 * so two changes in one turn call the observers twice. Setting a UUID alone announces nothing.
 */
#include "platform/sim/SimScreens.hpp"

#include <utility>

namespace quillmar {

std::optional<UUID> SimScreens::displayUUID(std::uint32_t displayNumber) {
    const auto found = uuids_.find(displayNumber);
    if (found == uuids_.end())
        return std::nullopt;
    return found->second;
}

ScreenObserverToken SimScreens::addParametersObserver(std::function<void()> changed) {
    const auto token = nextToken_++;
    observers_.emplace(token, std::move(changed));
    return token;
}

void SimScreens::removeParametersObserver(ScreenObserverToken token) {
    observers_.erase(token);
}

void SimScreens::add(ScreenDescription screen, std::optional<UUID> uuid) {
    // Adding a screen without a UUID also clears one kept earlier for the same display number.
    if (screen.displayNumber)
        setUUID(*screen.displayNumber, uuid);
    screens_.push_back(std::move(screen));
    announce();
}

void SimScreens::remove(std::size_t index) {
    if (index >= screens_.size())
        return;
    // The UUID stays in its table, so displayUUID still answers for the removed screen's number.
    screens_.erase(screens_.begin() + static_cast<std::ptrdiff_t>(index));
    announce();
}

void SimScreens::rearrange(std::vector<ScreenDescription> screens) {
    screens_ = std::move(screens);
    announce();
}

void SimScreens::setUUID(std::uint32_t displayNumber, std::optional<UUID> uuid) {
    if (uuid)
        uuids_[displayNumber] = *uuid;
    else
        uuids_.erase(displayNumber);
}

void SimScreens::announce() {
    loop_.post([weak = std::weak_ptr<SimScreens*>(self_)] {
        if (const auto self = weak.lock())
            (*self)->deliver();
    });
}

void SimScreens::deliver() {
    // By token, so that an observer removed by an earlier one is not called.
    std::vector<ScreenObserverToken> tokens;
    for (const auto& entry : observers_)
        tokens.push_back(entry.first);
    for (const auto token : tokens) {
        const auto found = observers_.find(token);
        if (found == observers_.end())
            continue;
        // Copied because the observer may remove itself, which would destroy the stored function
        // while it runs.
        auto changed = found->second;
        changed();
    }
}

} // namespace quillmar
