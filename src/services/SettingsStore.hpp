#pragma once

// Keeps the one settings record in the user-defaults store, and makes and reads export files.
//
// Both hold the record inside a versioned envelope. The store shows nothing to the user; it only
// logs. Stored settings that cannot be read become the defaults, and nothing the user saved is lost:
// their bytes are copied to the backup key, or moved there when no copy can be written, or else
// left in place and never saved over.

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

    // The stored record, or the defaults when there is none or it cannot be read. Called once at
    // start: it also clears away what interrupted saves left behind. Unreadable bytes are copied
    // to the backup key and left in place until the next save replaces them; when the copy cannot
    // be written they are moved there instead, and when neither works they stay where they are and
    // this store saves nothing over them.
    Preferences load();

    // Writes the record; on failure the previous stored value stays.
    void save(const Preferences& preferences);

    // The record in an export file, or none when the bytes are not a version-1 envelope.
    // Writes nothing.
    std::optional<Preferences> importData(std::string_view bytes) const;

    // The bytes of an export file (indented, keys sorted), or none when the record cannot be written.
    std::optional<std::string> exportData(const Preferences& preferences) const;

private:
    Preferences loadStored();
    void setAside(std::string_view bytes);

    UserDefaults& defaults_;
    Log& log_;
    // Set when the stored settings could not be read and no backup of them could be made.
    bool keepStored_ = false;
};

} // namespace quillmar
