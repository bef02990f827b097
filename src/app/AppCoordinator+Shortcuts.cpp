/*
 * Turns a shortcut's action name into a command and runs it; assignment and recording go on to the
 * shortcuts part. The name is resolved against the current preferences at each run, so an edited
 * workspace or layout takes effect without a new registration.
 */
#include "app/AppCoordinator.hpp"

#include "app/CoordinatorShortcuts.hpp"
#include "app/ShortcutCommand.hpp"

#include "models/FixedCommands.hpp"

namespace quillmar {

namespace {

// Joins several lambdas into one visitor: the using-declaration puts their call operators into one
// overload set, and std::visit picks by the alternative's type.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

void AppCoordinator::runShortcut(const std::string& action) {
    // An alternative without a matching handler does not compile.
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [this](Snap position) { snap(position); },
                   [this](const Workspace& workspace) { restore(workspace); },
                   [this](const CustomLayout& layout) { applyCustom(layout); },
                   [this](FixedCommand command) { runFixedCommand(command.id, *this); },
               },
               shortcutCommand(action, preferences()));
}

std::vector<ShortcutAction> AppCoordinator::shortcutActions() const {
    return shortcuts_->actions();
}

bool AppCoordinator::assignShortcut(const std::optional<Shortcut>& shortcut, const std::string& action) {
    return shortcuts_->assign(shortcut, action);
}

void AppCoordinator::setRecording(bool recording) {
    shortcuts_->setRecording(recording);
}

void AppCoordinator::keyReachedRecorder() {
    shortcuts_->keyReachedRecorder();
}

} // namespace quillmar
