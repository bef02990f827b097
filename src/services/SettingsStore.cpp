#include "services/SettingsStore.hpp"

#include "models/StoredForm.hpp"

namespace quillmar {

namespace {

constexpr std::string_view category = "Settings";

} // namespace

Preferences SettingsStore::load() {
    const auto bytes = defaults_.data(key);
    if (!bytes)
        return Preferences{};
    if (auto preferences = StoredForm::decodeEnvelope(*bytes))
        return std::move(*preferences);
    if (defaults_.setData(backupKey, *bytes))
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read; defaults are used and the "
                   "stored bytes are kept under the backup key.");
    else
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read, and the backup of them "
                   "could not be written; defaults are used.");
    return Preferences{};
}

void SettingsStore::save(const Preferences& preferences) {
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
