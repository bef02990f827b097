/*
 * Runs the export, import and reset commands, and turns the store's saving status into a notice
 * for the user. Each command opens its dialog and returns; the completion does the work later and
 * publishes the outcome as a message. Import and reset change the preferences through the view's
 * replace function, while export only reads them. Saving status takes a separate path, posted to
 * the loop before it touches the view.
 */
#include "app/CoordinatorSettingsFile.hpp"

#include "models/TextArgument.hpp"

namespace quillmar {

CoordinatorSettingsFile::CoordinatorSettingsFile(Loop& loop, Dialogs& dialogs, Files& files,
                                                 SettingsStore& store, const Localizer& localizer,
                                                 SettingsFileView view)
    : dialogs_(dialogs), files_(files), store_(store), localizer_(localizer), view_(std::move(view)) {
    // The store may find out on its writer thread, and may outlive this part. Posted in order, so the
    // newest status is the one shown.
    store_.onSavingStatus([&loop, alive = guard_.weak(), this](const SettingsStore::SavingStatus& status) {
        // The loop is captured by itself because this part may be gone when the store reports.
        // Whether it still lives is checked inside the posted task, not on the reporting thread,
        // and the status is copied so that the task owns it.
        loop.postFromAnyThread([alive, this, status] {
            if (alive)
                showSavingStatus(status);
        });
    });
}

// While a panel or the alert is open, a second settings-file command does nothing, as a modal window
// would let none start.

void CoordinatorSettingsFile::exportSettings() {
    if (dialogOpen_)
        return;
    // Set before the dialog is asked for: were the completion to run within that call, setting the
    // flag afterwards would leave it on and block all three commands.
    dialogOpen_ = true;
    dialogs_.saveFile(SavePanel{"Quillmar Settings.json", FileKind::json},
                      [alive = guard_.weak(), this](std::optional<std::filesystem::path> chosen) {
                          if (!alive)
                              return;
                          // Cleared for a cancelled panel too, and before the export, so that a
                          // failed export does not keep later commands out.
                          dialogOpen_ = false;
                          if (chosen && !chosen->empty())
                              exportTo(*chosen);
                      });
}

void CoordinatorSettingsFile::exportTo(const std::filesystem::path& path) {
    // Takes the preferences as they are when the panel answers, so changes made while it was open
    // are exported too.
    const auto data = store_.exportData(view_.preferences());
    if (!data)
        return; // the store logs what could not be written
    // A value from write means failure, and its description goes into the message as it is,
    // untranslated.
    if (const auto failure = files_.write(path, *data))
        view_.message = withText(text("Export failed: %@"), failure->description);
    else
        view_.message = text("Settings exported.");
}

void CoordinatorSettingsFile::importSettings() {
    if (dialogOpen_)
        return;
    dialogOpen_ = true;
    dialogs_.openFile(OpenPanel{FileKind::json},
                      [alive = guard_.weak(), this](std::optional<std::filesystem::path> chosen) {
                          if (!alive)
                              return;
                          dialogOpen_ = false;
                          // No path or an empty one counts as cancelled: the settings and the last
                          // message stay as they were.
                          if (chosen && !chosen->empty())
                              importFrom(*chosen);
                      });
}

void CoordinatorSettingsFile::importFrom(const std::filesystem::path& path) {
    const FileRead read = files_.read(path);
    // A file that could not be read never reaches the store; it ends in the same message as one
    // whose contents the store rejects.
    auto imported = read.error ? std::nullopt : store_.importData(read.bytes);
    if (!imported) {
        view_.message = text("That file is not a valid Quillmar settings export.");
        return;
    }
    // Reached only with a complete imported record, so a bad file leaves the current settings
    // untouched. The message comes after the replacement, so that it stands over whatever the
    // reaction to the change publishes.
    view_.replace(std::move(*imported));
    view_.message = text("Settings imported.");
}

void CoordinatorSettingsFile::showSavingStatus(const SettingsStore::SavingStatus& status) {
    // Each status overwrites the notice before it, and one without a problem empties it, so a
    // successful save clears an earlier warning.
    view_.savingNotice = savingNotice(status);
}

std::string CoordinatorSettingsFile::savingNotice(const SettingsStore::SavingStatus& status) const {
    using Problem = SettingsStore::SavingStatus::Problem;
    switch (status.problem) {
    case Problem::none:
        return {};
    case Problem::refused:
        // The texts fill the placeholders in order, first the file and then the reason, which is
        // itself looked up as a localizer key. A translation has to keep that order.
        return withTexts(text("Settings could not be saved to %@: %@. Make that folder writable or free some "
                              "disk space; the next change is saved again."),
                         {status.file, text(SettingsStore::reason(status.refusal))});
    case Problem::keptChanging:
        return withText(text("Settings could not be saved to %@: another program kept changing that file. "
                             "Close that program; the next change is saved again."),
                        status.file);
    case Problem::storedUnreadable:
        return withText(text("Settings are not being saved: the stored settings in %@ could not be read or "
                             "backed up, and are kept as they are. Repair or move that file, then restart "
                             "Quillmar."),
                        status.file);
    case Problem::otherVersionNotKept:
        return withText(
            text("Settings are not being saved: another program changed %@, and its version could "
                 "not be backed up. Export your settings to keep them, then restart Quillmar, "
                 "which loads that version."),
            status.file);
    case Problem::otherVersionLeft:
        return withText(text("Settings are not being saved: another program's version of the settings could "
                             "be kept nowhere but %@. Move that file elsewhere to keep it, then restart "
                             "Quillmar."),
                        status.file);
    }
    // The switch has no default, so that a compiler warning can point out a problem added without
    // a text; this line answers for a value outside the listed ones.
    return {};
}

void CoordinatorSettingsFile::resetSettings() {
    if (dialogOpen_)
        return;
    dialogOpen_ = true;
    // The completion tells the buttons apart by their position, so Reset has to stay first in this
    // list.
    const Alert alert{text("Reset all Quillmar settings?"),
                      text("Shortcuts, layouts, workspaces, rules and groups return to their defaults. "
                           "This cannot be undone."),
                      {AlertButton{text("Reset"), true}, AlertButton{text("Cancel"), false}}};
    dialogs_.confirm(alert, [alive = guard_.weak(), this](std::optional<std::size_t> chosen) {
        if (!alive)
            return;
        dialogOpen_ = false;
        // An empty optional differs from every value, so closing the alert without a choice stops
        // here just as Cancel does, which answers 1. Only 0 goes on to the reset.
        if (chosen != std::size_t{0})
            return;
        // A default-constructed record replaces the whole of the preferences, so settings the
        // alert does not list return to their defaults as well.
        view_.replace(Preferences{});
        view_.message = text("Settings reset.");
    });
}

} // namespace quillmar
