#pragma once

// Keeps the one settings record in the user-defaults store, and makes and reads export files.
//
// Both hold the record inside a versioned envelope. The store shows nothing to the user and
// reports nothing: stored settings that cannot be read become the defaults, and their bytes are
// set aside under the backup key so nothing the user saved is lost.

#include "models/Preferences.hpp"
#include "platform/Log.hpp"
#include "platform/UserDefaults.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

class SettingsStore {
public:
    static constexpr std::string_view key = "Quillmar.localConfiguration";
    static constexpr std::string_view backupKey = "Quillmar.localConfiguration.backup";

    // Diagnostics (an unreadable stored record, a refused save) go to `log`; the user sees none.
    SettingsStore(UserDefaults& defaults, Log& log) : defaults_(defaults), log_(log) {}

    // The stored record, or the defaults when there is none or it cannot be read. Unreadable bytes
    // are copied to the backup key and left in place until the next save replaces them.
    Preferences load();

    // Writes the record; on failure the previous stored value stays.
    void save(const Preferences& preferences);

    // The record in an export file, or none when the bytes are not a version-1 envelope.
    // Writes nothing.
    std::optional<Preferences> importData(std::string_view bytes) const;

    // The bytes of an export file (indented, keys sorted), or none when the record cannot be written.
    std::optional<std::string> exportData(const Preferences& preferences) const;

private:
    UserDefaults& defaults_;
    Log& log_;
};

} // namespace quillmar
