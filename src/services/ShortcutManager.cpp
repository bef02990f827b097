#include "services/ShortcutManager.hpp"

#include "models/ShortcutText.hpp"
#include "models/TextArgument.hpp"

#include <algorithm>
#include <string_view>

namespace quillmar {

namespace {

// Fills the decimal placeholder of a localized text by plain replacement: a translated text is
// never used as a format string.
std::string withStatus(std::string text, std::int32_t status) {
    constexpr std::string_view placeholder = "%d";
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), std::to_string(status));
    return text;
}

} // namespace

ShortcutManager::ShortcutManager(HotKeys& hotKeys, const Localizer& localizer)
    : hotKeys_(hotKeys), localizer_(localizer) {}

ShortcutManager::~ShortcutManager() {
    invalidate();
}

std::map<std::string, std::string>
ShortcutManager::configure(const std::map<std::string, Shortcut>& bindings) {
    clear();

    std::map<std::string, std::string> problems;
    if (!handler_) {
        const auto installation = hotKeys_.installPressedHandler(&ShortcutManager::handlePress, this);
        if (installation.status != 0 || !installation.handler) {
            const auto text = localizer_.text("The window system could not install the hotkey handler.");
            for (const auto& binding : bindings)
                problems[binding.first] = text;
            return problems;
        }
        handler_ = installation.handler;
    }

    // The map iterates its identifiers in ascending order, which also numbers the hot keys.
    std::vector<Shortcut> met;
    std::uint32_t position = 0;
    for (const auto& [action, shortcut] : bindings) {
        const std::uint32_t number = ++position;
        if (std::find(met.begin(), met.end(), shortcut) != met.end()) {
            problems[action] = localizer_.text("Already assigned in Quillmar.");
            continue;
        }
        met.push_back(shortcut);

        const auto registration =
            hotKeys_.registerHotKey(shortcut.key, shortcut.modifiers, {signature, number});
        if (registration.status == 0 && registration.ref) {
            routes_[number] = action;
            refs_.push_back(*registration.ref);
        } else {
            problems[action] = refusal(shortcut, registration.status);
        }
    }
    return problems;
}

std::string ShortcutManager::refusal(const Shortcut& shortcut, std::int32_t status) const {
    // The usual refusal, a combination the window manager binds, in words the user can act on; the
    // status stays for the rare others.
    if (status == eventHotKeyExistsErr)
        return withText(localizer_.text("%@ is taken by another program (often the window manager)."),
                        shortcutText(shortcut.label));
    return withStatus(localizer_.text("Unavailable to register (status %d)."), status);
}

void ShortcutManager::clear() {
    for (const auto ref : refs_)
        hotKeys_.unregisterHotKey(ref);
    refs_.clear();
    routes_.clear();
}

void ShortcutManager::invalidate() {
    clear();
    if (handler_) {
        hotKeys_.removeHandler(*handler_);
        handler_.reset();
    }
}

std::int32_t ShortcutManager::handlePress(const HotKeyEvent* event, void* userData) {
    if (event == nullptr || userData == nullptr)
        return eventNotHandledErr;
    HotKeyID id;
    if (const auto status = event->hotKeyID(id); status != 0)
        return status;
    return static_cast<ShortcutManager*>(userData)->route(id);
}

std::int32_t ShortcutManager::route(const HotKeyID& id) {
    if (id.signature != signature)
        return eventNotHandledErr;
    const auto found = routes_.find(id.id);
    if (found == routes_.end())
        return eventNotHandledErr;
    if (onAction) {
        // A copy: the callback may re-register the hot keys while it runs.
        const std::string action = found->second;
        onAction(action);
    }
    return 0;
}

} // namespace quillmar
