#include "services/SettingsStore.hpp"

#include "models/StoredForm.hpp"

#include <new>
#include <string>

namespace quillmar {

namespace {

constexpr std::string_view category = "Settings";

} // namespace

Preferences SettingsStore::load() {
    keepStored_ = false;
    try {
        return loadStored();
    } catch (const std::bad_alloc&) {
        // Nothing is known of what is stored, so nothing may replace it.
        keepStored_ = true;
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read: out of memory. Defaults are used, and "
                   "settings are not saved over the stored ones.");
        return Preferences{};
    }
}

Preferences SettingsStore::loadStored() {
    if (const std::size_t removed = defaults_.removeInterruptedSaves())
        log_.write(category, LogLevel::info,
                   "Removed " + std::to_string(removed) + " temporary file(s) left by interrupted saves.");
    const auto stored = defaults_.read(key);
    if (!stored.bytes) {
        // The defaults store itself refuses to replace what it could not read.
        if (!stored.unreadable.empty())
            log_.write(category, LogLevel::error,
                       "Stored settings could not be read (" + stored.unreadable +
                           "); defaults are used, and the stored settings are kept as they are: "
                           "settings are not saved over them.");
        return Preferences{};
    }
    if (auto preferences = StoredForm::decodeEnvelope(*stored.bytes))
        return std::move(*preferences);
    setAside(*stored.bytes);
    return Preferences{};
}

// Keeps a copy of unreadable stored settings before anything can save over them. Moving needs no
// free space, so it still works on a full disk.
void SettingsStore::setAside(std::string_view bytes) {
    if (defaults_.setData(backupKey, bytes)) {
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read; defaults are used and the "
                   "stored bytes are kept under the backup key.");
    } else if (defaults_.moveData(key, backupKey)) {
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read, and no copy of them could be written; "
                   "defaults are used and the stored settings were moved to the backup key.");
    } else {
        keepStored_ = true;
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read, and could neither be copied nor moved to "
                   "the backup key; defaults are used, and settings are not saved over them.");
    }
}

void SettingsStore::save(const Preferences& preferences) {
    if (keepStored_) {
        log_.write(category, LogLevel::error,
                   "Settings not saved: the stored settings could not be read or backed up, "
                   "and are kept as they are.");
        return;
    }
    const auto encoded = StoredForm::encodeEnvelope(preferences, StoredForm::EnvelopeStyle::compact);
    if (!encoded.text) {
        log_.write(category, LogLevel::error, "Settings not saved: " + encoded.failure);
        return;
    }
    if (!defaults_.setData(key, *encoded.text))
        log_.write(category, LogLevel::error,
                   "Settings not saved: the user-defaults store refused the write.");
}

std::optional<Preferences> SettingsStore::importData(std::string_view bytes) const {
    return StoredForm::decodeEnvelope(bytes);
}

std::optional<std::string> SettingsStore::exportData(const Preferences& preferences) const {
    auto encoded = StoredForm::encodeEnvelope(preferences, StoredForm::EnvelopeStyle::prettySorted);
    if (!encoded.text)
        log_.write(category, LogLevel::error, "Settings not exported: " + encoded.failure);
    return std::move(encoded.text);
}

} // namespace quillmar
