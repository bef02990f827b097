// Keys, clicks and the release of the shortcut's modifiers while the switcher is open, and activation.

#include "services/WindowSwitcherController.hpp"

#include "services/SwitcherKeys.hpp"

#include <algorithm>

namespace quillmar {

void WindowSwitcherController::handle(const KeyPress& key) {
    const auto command = SwitcherKeys::command(key);
    if (!command)
        return;
    switch (command->action) {
    case SwitcherKeys::Action::activate:
        activate(selection_);
        break;
    case SwitcherKeys::Action::move:
        move(command->direction);
        break;
    case SwitcherKeys::Action::dismiss:
        dismiss();
        break;
    }
}

void WindowSwitcherController::move(SwitcherLogic::Direction direction) {
    if (entries_.empty())
        return;
    view_.setSelected(selection_, false);
    selection_ = SwitcherLogic::move(selection_, direction, static_cast<int>(entries_.size()), columns_);
    view_.setSelected(selection_, true);
}

void WindowSwitcherController::activate(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return;
    const WindowSwitcherEntry entry = entries_[static_cast<std::size_t>(index)];
    // The panel goes first, so nothing of it stands in front of what is activated.
    dismiss();
    if (entry.window) {
        platform_.loop.post([alive = guard_.weak(), this, id = entry.window->id] {
            if (alive)
                coordinator_.activate(id);
        });
    } else if (entry.cgWindowID) {
        platform_.loop.post(
            [alive = guard_.weak(), this, pid = entry.pid, number = *entry.cgWindowID, title = entry.title] {
                if (alive)
                    coordinator_.activateOtherSpaceWindow(pid, number, title);
            });
    } else {
        activateApplication(entry.pid);
    }
}

void WindowSwitcherController::activateApplication(std::int32_t pid) {
    const auto running = platform_.workspace.runningApplications();
    const bool exists =
        std::any_of(running.begin(), running.end(), [&](const RunningApplication& application) {
            return application.pid == pid && !application.terminated;
        });
    if (!exists)
        return;
    // Nothing to hand over first: the platform has no activation to yield, activating the other is enough.
    platform_.applications.unhide(pid);
    platform_.applications.activate(pid, ActivationOptions::none);
    platform_.loop.post([alive = guard_.weak(), this, pid] {
        if (alive)
            coordinator_.activateApplication(pid);
    });
}

void WindowSwitcherController::watchClicks() {
    const EventMask mask = eventMask(EventType::leftMouseDown) | eventMask(EventType::rightMouseDown) |
                           eventMask(EventType::otherMouseDown);
    clickMonitor_ =
        platform_.events.addMonitor(mask, [alive = guard_.weak(), this](const MonitoredEvent& event) {
            if (alive)
                clicked(event);
        });
}

void WindowSwitcherController::clicked(const MonitoredEvent& event) {
    // The desktop-wide stream carries clicks on the panel too; those belong to its tiles.
    if (event.location && panelFrame_.contains(*event.location))
        return;
    dismiss();
}

void WindowSwitcherController::startReleaseTracking() {
    const auto& shortcuts = coordinator_.preferences().shortcuts;
    const auto binding = shortcuts.find("switcher");
    const std::uint64_t modifiers =
        binding == shortcuts.end() ? 0 : SwitcherKeys::releaseModifiers(binding->second.modifiers);
    // Already up (a quick tap) or nothing to track: the panel stays until a key, a click or the loss of
    // the keyboard closes it.
    if (!SwitcherKeys::held(platform_.pointer.modifierFlags(), modifiers))
        return;
    releaseModifiers_ = modifiers;
    if (const auto token = platform_.events.addMonitor(
            eventMask(EventType::flagsChanged), [alive = guard_.weak(), this](const MonitoredEvent& event) {
                if (alive)
                    modifiersChanged(event);
            }))
        releaseMonitors_.push_back(*token);
}

void WindowSwitcherController::modifiersChanged(const MonitoredEvent& event) {
    if (open_ && !SwitcherKeys::held(event.modifierFlags, releaseModifiers_))
        activate(selection_);
}

} // namespace quillmar
