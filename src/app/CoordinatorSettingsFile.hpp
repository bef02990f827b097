#pragma once

// The settings commands that go through a file panel or the reset alert: export, import and reset.
// It owns the one flag that keeps a second panel from opening while one waits for the user, as a
// modal window would. The panels answer later, through completions that hold this part weakly.
// It also tells the user while the latest change is not saved (a save refused, or saving stopped), naming
// the file and what to do, so that changes are not lost unnoticed.

#include "app/Dialogs.hpp"
#include "models/Localizer.hpp"
#include "models/Preferences.hpp"
#include "platform/Files.hpp"
#include "runtime/Loop.hpp"
#include "runtime/Published.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/SettingsStore.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace quillmar {

// What the settings file reads and changes of the coordinator's published state.
struct SettingsFileView {
    std::function<const Preferences&()> preferences;
    // Replaces the record, with the coordinator's reaction to the change.
    std::function<void(Preferences)> replace;
    Published<std::string>& message;
    Published<std::string>& savingNotice;
};

class CoordinatorSettingsFile {
public:
    // Set up before the store loads, so that a load that stops saving is told too.
    CoordinatorSettingsFile(Loop& loop, Dialogs& dialogs, Files& files, SettingsStore& store,
                            const Localizer& localizer, SettingsFileView view);

    void exportSettings();
    void importSettings();
    void resetSettings();

    // A file panel or the reset alert is waiting for the user.
    bool dialogOpen() const { return dialogOpen_; }

private:
    void exportTo(const std::filesystem::path& path);
    void importFrom(const std::filesystem::path& path);
    void showSavingStatus(const SettingsStore::SavingStatus& status);
    std::string savingNotice(const SettingsStore::SavingStatus& status) const;
    std::string text(std::string_view key) const { return localizer_.text(key); }

    Dialogs& dialogs_;
    Files& files_;
    SettingsStore& store_;
    const Localizer& localizer_;
    SettingsFileView view_;
    bool dialogOpen_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
