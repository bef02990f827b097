/*
 * Exports, imports and resets the settings through dialogs that answer later. The three commands
 * share one flag, raised before the dialog opens and lowered in its completion, so each also shuts
 * out the other two. Export writes the serialized preferences to the chosen path; import and reset
 * both end in setPreferences, followed by a message that tells the outcome.
 */
#include "app/AppCoordinator.hpp"

#include "models/TextArgument.hpp"

namespace quillmar {

// The panels and the alert answer later, through their completions: each holds the coordinator
// weakly. While one is open, a second settings-file command does nothing, as a modal window would
// let none start.

void AppCoordinator::exportSettings() {
    if (dialogOpen_)
        return;
    dialogOpen_ = true;
    ports_.dialogs.saveFile(SavePanel{"Quillmar Settings.json", FileKind::json},
                            [alive = guard_.weak(), this](std::optional<std::filesystem::path> chosen) {
                                // Must come before any member is touched: the captured this is
                                // valid only while the guard lives.
                                if (!alive)
                                    return;
                                // Lowered before the answer is looked at, so a cancelled panel
                                // frees the next command too.
                                dialogOpen_ = false;
                                if (chosen && !chosen->empty())
                                    exportTo(*chosen);
                            });
}

void AppCoordinator::exportTo(const std::filesystem::path& path) {
    const auto data = store_.exportData(preferences());
    if (!data)
        return; // the store logs what could not be written
    // write answers with a failure text, so a value here means the export went wrong.
    if (const auto failure = platform_.files->write(path, *data))
        message = withText(text("Export failed: %@"), *failure);
    else
        message = text("Settings exported.");
}

void AppCoordinator::importSettings() {
    if (dialogOpen_)
        return;
    dialogOpen_ = true;
    ports_.dialogs.openFile(OpenPanel{FileKind::json},
                            [alive = guard_.weak(), this](std::optional<std::filesystem::path> chosen) {
                                if (!alive)
                                    return;
                                dialogOpen_ = false;
                                if (chosen && !chosen->empty())
                                    importFrom(*chosen);
                            });
}

void AppCoordinator::importFrom(const std::filesystem::path& path) {
    const auto bytes = platform_.files->read(path);
    // An unreadable file and a rejected one both end as nullopt: they share one message, and the
    // current preferences stay untouched.
    auto imported = bytes ? store_.importData(*bytes) : std::nullopt;
    if (!imported) {
        message = text("That file is not a valid Quillmar settings export.");
        return;
    }
    setPreferences(std::move(*imported));
    message = text("Settings imported.");
}

void AppCoordinator::resetSettings() {
    if (dialogOpen_)
        return;
    dialogOpen_ = true;
    const Alert alert{text("Reset all Quillmar settings?"),
                      text("Shortcuts, layouts, workspaces, rules and groups return to their defaults. "
                           "This cannot be undone."),
                      {AlertButton{text("Reset"), true}, AlertButton{text("Cancel"), false}}};
    ports_.dialogs.confirm(alert, [alive = guard_.weak(), this](std::optional<std::size_t> chosen) {
        if (!alive)
            return;
        dialogOpen_ = false;
        // 0 is the first button listed above, Reset. Cancel gives 1 and a dismissal gives nullopt;
        // both differ from 0, so only an explicit Reset goes on.
        if (chosen != std::size_t{0})
            return;
        setPreferences(Preferences{});
        message = text("Settings reset.");
    });
}

} // namespace quillmar
