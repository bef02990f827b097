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
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read: out of memory. Defaults are used, and "
                   "settings are not saved over the stored ones.");
        // Nothing is known of what is stored, so nothing may replace it.
        stopSaving(SavingStopped::storedUnreadable);
        return Preferences{};
    }
}

Preferences SettingsStore::loadStored() {
    if (const std::size_t removed = defaults_.removeInterruptedSaves())
        log_.write(category, LogLevel::info,
                   "Removed " + std::to_string(removed) + " temporary file(s) left by interrupted saves.");
    const auto stored = defaults_.read(key);
    if (!stored.bytes) {
        if (!stored.unreadable.empty()) {
            log_.write(category, LogLevel::error,
                       "Stored settings could not be read (" + stored.unreadable +
                           "); defaults are used, and the stored settings are kept as they are: "
                           "settings are not saved over them.");
            // The defaults store would refuse every save over them anyway.
            stopSaving(SavingStopped::storedUnreadable);
        }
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
        log_.write(category, LogLevel::error,
                   "Stored settings could not be read, and could neither be copied nor moved to "
                   "the backup key; defaults are used, and settings are not saved over them.");
        stopSaving(SavingStopped::storedUnreadable);
    }
}

SettingsStore::~SettingsStore() {
    if (!writer_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void SettingsStore::writeInBackground() {
    if (!writer_.joinable())
        writer_ = std::thread([this] { writeHandedOver(); });
}

void SettingsStore::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !handedOver_ && !writing_; });
}

void SettingsStore::save(const Preferences& preferences) {
    if (!writer_.joinable()) {
        saveNow(preferences);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        handedOver_ = preferences;
    }
    wake_.notify_one();
}

// The writer thread: saves the newest record handed over until the store ends, and what is still
// handed over then.
void SettingsStore::writeHandedOver() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || handedOver_; });
        if (!handedOver_)
            return; // stopping, with nothing left to write
        const Preferences preferences = std::move(*handedOver_);
        handedOver_.reset();
        writing_ = true;
        lock.unlock();
        try {
            saveNow(preferences);
        } catch (const std::bad_alloc&) {
            log_.write(category, LogLevel::error, "Settings not saved: out of memory.");
        }
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
}

void SettingsStore::saveNow(const Preferences& preferences) {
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
    // Each version another program stores meanwhile is kept before the next attempt replaces it.
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        switch (defaults_.setDataUnlessChanged(key, *encoded.text, backupKey)) {
        case UserDefaults::Write::written:
            return;
        case UserDefaults::Write::writtenOtherKept:
            log_.write(
                category, LogLevel::info,
                "The stored settings were changed by another program as Quillmar saved them, and that "
                "version could not be put back; it is kept under the backup key, and Quillmar's settings "
                "replace it.");
            return;
        case UserDefaults::Write::writtenOtherLeft:
            log_.write(category, LogLevel::error,
                       "The stored settings were changed by another program as Quillmar saved them, and that "
                       "version could neither be put back nor moved to the backup key; it is left beside the "
                       "stored settings under a temporary name, and settings are not saved from now on.");
            // Like a version of which no copy could be made: what holds it may be cleaned away.
            stopSaving(SavingStopped::otherVersionNotKept);
            return;
        case UserDefaults::Write::refused:
            log_.write(category, LogLevel::error,
                       "Settings not saved: the user-defaults store refused the write.");
            return;
        case UserDefaults::Write::changedElsewhere:
            if (!keepVersionSavedElsewhere())
                return;
            break;
        }
    }
    log_.write(category, LogLevel::error,
               "Settings not saved: another program kept changing the stored settings meanwhile; each of "
               "its versions is kept under the backup key, and the next change is saved again.");
}

bool SettingsStore::keepVersionSavedElsewhere() {
    const auto other = defaults_.changedElsewhere(key);
    if (!other)
        return true; // gone again, or back as it was: nothing to keep
    if (other->bytes && defaults_.setData(backupKey, *other->bytes)) {
        log_.write(category, LogLevel::info,
                   "The stored settings were changed by another program since Quillmar read or saved "
                   "them; that version is kept under the backup key, and Quillmar's settings replace it.");
        return true;
    }
    log_.write(
        category, LogLevel::error,
        "The stored settings were changed by another program since Quillmar read or saved them, "
        "and that version could not be " +
            std::string(other->bytes ? "copied to the backup key" : "read (" + other->unreadable + ")") +
            "; settings are not saved over it.");
    // Nothing may replace a version of which no copy exists, at this save or any later one.
    stopSaving(SavingStopped::otherVersionNotKept);
    return false;
}

void SettingsStore::stopSaving(SavingStopped why) {
    keepStored_ = true;
    if (savingStopped_)
        savingStopped_(why);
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
