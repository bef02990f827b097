#include "app/CoordinatorShortcuts.hpp"

#include "models/ShortcutText.hpp"
#include "models/TextArgument.hpp"

#include <utility>

namespace quillmar {

CoordinatorShortcuts::CoordinatorShortcuts(Loop& loop, HotKeys& hotKeys, KeyboardGrab& keyboard, Log& log,
                                           const Localizer& localizer, ShortcutsView view)
    : loop_(loop), keyboard_(keyboard), log_(log), localizer_(localizer), view_(std::move(view)),
      manager_(hotKeys, localizer) {}

void CoordinatorShortcuts::start(std::function<void(const std::string& action)> run) {
    // Started again, it hands the presses to the new `run`.
    actions_.cancel();
    actions_ =
        manager_.onAction.own([alive = guard_.weak(), run = std::move(run)](const std::string& action) {
            if (alive)
                run(action);
        });
    bindingsChanged();
    logUnregistered();
}

void CoordinatorShortcuts::stop() {
    stopped_ = true;
    if (view_.recording)
        letGoOfKeyboard();
    manager_.invalidate();
}

void CoordinatorShortcuts::bindingsChanged() {
    if (!view_.recording)
        configure();
}

void CoordinatorShortcuts::configure() {
    if (stopped_)
        return;
    view_.errors = manager_.configure(view_.preferences().shortcuts);
    view_.registered();
}

void CoordinatorShortcuts::logUnregistered() const {
    const auto& errors = view_.errors.get();
    if (errors.empty())
        return;
    // One line that names the combinations; why each failed is what the Shortcuts settings show.
    const auto& bindings = view_.preferences().shortcuts;
    std::string line = "could not register " + std::to_string(errors.size()) + " of " +
                       std::to_string(bindings.size()) + " shortcuts:";
    const char* separator = " ";
    for (const auto& [action, problem] : errors) {
        const auto bound = bindings.find(action);
        line.append(separator)
            .append(bound != bindings.end() ? shortcutText(bound->second.label) : std::string())
            .append(" (")
            .append(action)
            .append(")");
        separator = ", ";
    }
    log_.write(category, LogLevel::info, line);
}

std::vector<ShortcutAction> CoordinatorShortcuts::actions() const {
    std::vector<ShortcutAction> actions = ShortcutAction::builtIn(localizer_);
    for (const Workspace& workspace : view_.preferences().workspaces)
        actions.push_back(ShortcutAction::restoring(workspace, localizer_));
    for (const CustomLayout& layout : view_.preferences().layouts)
        actions.push_back(ShortcutAction::applying(layout, localizer_));
    return actions;
}

std::string CoordinatorShortcuts::actionTitle(const std::string& action) const {
    for (const ShortcutAction& listed : actions())
        if (listed.id == action)
            return listed.title;
    return action;
}

bool CoordinatorShortcuts::assign(const std::optional<Shortcut>& shortcut, const std::string& action) {
    if (!shortcut) {
        view_.update([&](Preferences& p) { p.shortcuts.erase(action); });
        return true;
    }
    // In identifier order, so that bindings holding one combination twice (a hand-edited or imported
    // file) always name the same action.
    for (const auto& [bound, existing] : view_.preferences().shortcuts) {
        if (bound != action && existing == *shortcut) {
            view_.message = withText(text("This shortcut is already assigned to %@."), actionTitle(bound));
            return false;
        }
    }
    view_.update([&](Preferences& p) { p.shortcuts[action] = *shortcut; });
    return true;
}

void CoordinatorShortcuts::setRecording(bool recording) {
    if (recording == view_.recording || stopped_)
        return;
    view_.recording = recording;
    if (!recording) {
        letGoOfKeyboard();
        configure();
        return;
    }
    manager_.clear();
    holdKeyboard();
}

void CoordinatorShortcuts::keyReachedRecorder() {
    if (!view_.recording || stopped_)
        return;
    // Held already, or asked for and not answered yet: the press only starts the wait again.
    if (holding_) {
        keyboardUsed();
        return;
    }
    holdKeyboard();
}

void CoordinatorShortcuts::holdKeyboard() {
    // The window manager's passive grabs would act on its combinations (switching the workspace from
    // under the sheet) before the sheet saw them; an active grab of our own comes first. Should the
    // keyboard be refused, taken away or let go when idle, or the sheet's window leave the screen, the
    // sheet still has the presses that reach its window, and the first of them (a modifier, pressed
    // before the key) takes the keyboard again; nothing grabs behind the user's back.
    holding_ = true;
    keyboard_.grab(
        [alive = guard_.weak(), this](const KeyPress& key) {
            if (!alive)
                return;
            // First: the press may end the recording.
            keyboardUsed();
            view_.recordedKeys(key);
        },
        [alive = guard_.weak(), this] {
            if (!alive)
                return;
            holding_ = false;
            cancelIdleTimer();
        },
        view_.recorderWindow);
    keyboardUsed();
}

void CoordinatorShortcuts::letGoOfKeyboard() {
    holding_ = false;
    cancelIdleTimer();
    keyboard_.release();
}

void CoordinatorShortcuts::keyboardUsed() {
    cancelIdleTimer();
    idleTimer_ = loop_.postAfter(keyboardIdleLimit, [alive = guard_.weak(), this] {
        if (!alive)
            return;
        idleTimer_ = 0;
        letGoOfKeyboard();
    });
}

void CoordinatorShortcuts::cancelIdleTimer() {
    if (idleTimer_)
        loop_.cancelTimer(std::exchange(idleTimer_, 0));
}

} // namespace quillmar
