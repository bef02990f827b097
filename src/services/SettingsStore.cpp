/*
 * Loads the settings record once and then saves it, either on the caller's thread or through a
 * single writer thread that takes records from a one-place slot. Loading decides whether saving is
 * allowed at all: stored bytes that can be neither used nor backed up raise a flag that every
 * later save checks first. A save encodes the record, then stores it only if no other program has
 * changed it, keeping a copy of such a version before trying again. Outcomes reach the owner
 * through one status, passed on only when it changes.
 */
#include "services/SettingsStore.hpp"

#include "models/StoredForm.hpp"

#include <new>
#include <string>

namespace quillmar {

namespace {

constexpr std::string_view category = "Settings";

} // namespace

Preferences SettingsStore::load() {
    // Cleared before reading, as anything below that fails to secure the stored bytes sets it
    // again.
    keepStored_ = false;
    try {
        return loadStored();
    } catch (const std::bad_alloc&) {
        log_.write(category, LogLevel::error,
                   "Stored settings in " + file() +
                       " could not be read: out of memory. Defaults are used, and settings are not saved "
                       "over the stored ones.");
        // Nothing is known of what is stored, so nothing may replace it.
        stopSaving(SavingStatus::Problem::storedUnreadable, file());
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
                       "Stored settings in " + file() + " could not be read (" + stored.unreadable +
                           "); defaults are used, and the stored settings are kept as they are: "
                           "settings are not saved over them.");
            // The defaults store would refuse every save over them anyway.
            stopSaving(SavingStatus::Problem::storedUnreadable, file());
        }
        // Also reached when nothing is stored; saving then stays allowed, and the first save
        // creates the record.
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
    const std::string backup = defaults_.location(backupKey);
    // Both ways of backing up write to the backup key, so neither is tried while an earlier backup
    // there could not be kept elsewhere.
    if (keepEarlierBackup(bytes)) {
        if (defaults_.setData(backupKey, bytes)) {
            log_.write(category, LogLevel::error,
                       "Stored settings in " + file() +
                           " could not be read; defaults are used and the stored "
                           "bytes are kept in " +
                           backup + ".");
            return;
        }
        // After a move nothing is left under the main key to protect, so saving goes on as normal.
        if (defaults_.moveData(key, backupKey)) {
            log_.write(category, LogLevel::error,
                       "Stored settings in " + file() +
                           " could not be read, and no copy of them could be "
                           "written; defaults are used and the stored settings were moved to " +
                           backup + ".");
            return;
        }
    }
    log_.write(category, LogLevel::error,
               "Stored settings in " + file() +
                   " could not be read, and could neither be copied nor moved to " + backup +
                   "; defaults are used, and settings are not saved over them.");
    stopSaving(SavingStatus::Problem::storedUnreadable, file());
}

// An earlier backup of other bytes may be the only copy of what the user once had: it goes under a key
// of its own before the backup key takes these. False when it could not.
bool SettingsStore::keepEarlierBackup(std::string_view bytes) {
    // Equal bytes need no second copy: a program started twice without a save in between meets the
    // same unreadable record and finds it already backed up.
    const auto earlier = defaults_.read(backupKey);
    // One that cannot be read is never written over: the defaults store refuses that.
    if (!earlier.bytes || *earlier.bytes == bytes)
        return true;
    const auto kept = defaults_.keepData(backupKey, *earlier.bytes);
    if (kept)
        log_.write(category, LogLevel::info,
                   "The earlier backup is kept in " + defaults_.location(*kept) + ".");
    return kept.has_value();
}

// Without a writer thread each save was finished before it returned, so there is nothing to wait
// for.
SettingsStore::~SettingsStore() {
    if (!writer_.joinable())
        return;
    {
        // Set under the mutex so the writer cannot test its condition, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

// Starting the thread makes what load() did visible to it. `keepStored_` and `status_` have no
// lock, so load() must not run once the writer exists.
void SettingsStore::writeInBackground() {
    if (!writer_.joinable())
        writer_ = std::thread([this] { writeHandedOver(); });
}

void SettingsStore::flush() {
    std::unique_lock lock(mutex_);
    // Both conditions are needed: a record being written has already left the slot. A failed save
    // ends the wait too, and without a writer it ends at once.
    idle_.wait(lock, [this] { return !handedOver_ && !writing_; });
}

void SettingsStore::save(const Preferences& preferences) {
    if (!writer_.joinable()) {
        saveNow(preferences);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Replaces a record still waiting. If B and then C arrive while A is being written, only C
        // is written next.
        handedOver_ = preferences;
    }
    wake_.notify_one();
}

// The writer thread: saves the newest record handed over until the store ends, and what is still
// handed over then.
void SettingsStore::writeHandedOver() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A waiting record is written even when stopping; the next round then finds the slot empty
        // and returns.
        wake_.wait(lock, [this] { return stopping_ || handedOver_; });
        if (!handedOver_)
            return; // stopping, with nothing left to write
        const Preferences preferences = std::move(*handedOver_);
        handedOver_.reset();
        writing_ = true;
        // Encoding and writing run unlocked, so save() on another thread can hand over a newer
        // record without waiting for the disk.
        lock.unlock();
        try {
            // An exception leaving the thread's function would end the program, so running out of
            // memory costs only this one save.
            saveNow(preferences);
        } catch (const std::bad_alloc&) {
            log_.write(category, LogLevel::error, "Settings not saved: out of memory.");
        }
        lock.lock();
        writing_ = false;
        // Several threads may be waiting in flush(), so all are woken.
        idle_.notify_all();
    }
}

// Only `other` leaves the switch, and an empty description still yields a text.
std::string SettingsStore::reason(const UserDefaults::Refusal& refusal) {
    switch (refusal.cause) {
    case UserDefaults::Refusal::Cause::readOnly:
        return "the folder is read-only";
    case UserDefaults::Refusal::Cause::full:
        return "the disk is full";
    case UserDefaults::Refusal::Cause::denied:
        return "permission denied";
    case UserDefaults::Refusal::Cause::other:
        break;
    }
    return refusal.description.empty() ? "the write was refused" : refusal.description;
}

// Encodes once and tries up to `writeAttempts` times. Only `changedElsewhere` leads to another
// attempt; the other outcomes return.
void SettingsStore::saveNow(const Preferences& preferences) {
    using Problem = SavingStatus::Problem;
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
        const UserDefaults::Written written =
            defaults_.setDataUnlessChanged(key, *encoded.text, otherVersionKey);
        switch (written.outcome) {
        case UserDefaults::Write::written:
            // An empty status means no problem, so this clears an earlier refusal and tells the
            // owner that saving works again.
            report({});
            return;
        case UserDefaults::Write::writtenOtherKept:
            log_.write(category, LogLevel::info,
                       "The stored settings were changed by another program as Quillmar saved them, and that "
                       "version could not be put back; it is kept in " +
                           written.otherAt + ", and Quillmar's settings replace it.");
            report({});
            return;
        case UserDefaults::Write::writtenOtherLeft:
            log_.write(category, LogLevel::error,
                       "The stored settings were changed by another program as Quillmar saved them, and that "
                       "version could neither be put back nor kept beside them; it is left in " +
                           written.otherAt + ", and settings are not saved from now on.");
            // Its only copy is under a name nobody expects: the user must hear of it before anything more
            // happens to the settings.
            stopSaving(Problem::otherVersionLeft, written.otherAt);
            return;
        case UserDefaults::Write::refused:
            log_.write(category, LogLevel::error,
                       "Settings not saved to " + file() + ": " + reason(written.refusal) + ".");
            // The stop flag stays unset, so the next save tries again.
            report({Problem::refused, file(), written.refusal});
            return;
        case UserDefaults::Write::changedElsewhere:
            if (!keepVersionSavedElsewhere())
                return;
            break;
        }
    }
    log_.write(
        category, LogLevel::error,
        "Settings not saved to " + file() +
            ": another program kept changing them meanwhile; each of its versions is kept beside them, "
            "and the next change is saved again.");
    // Reached when all three attempts met a new version, say B, C and D: each was copied, but the
    // record was not stored.
    report({Problem::keptChanging, file(), {}});
}

bool SettingsStore::keepVersionSavedElsewhere() {
    const auto other = defaults_.changedElsewhere(key);
    if (!other)
        return true; // gone again, or back as it was: nothing to keep
    // Without bytes the other version could not be read, so no copy is possible, and it ends like
    // a failed copy: saving stops.
    if (other->bytes)
        if (const auto kept = defaults_.keepData(otherVersionKey, *other->bytes)) {
            log_.write(category, LogLevel::info,
                       "The stored settings in " + file() +
                           " were changed by another program since Quillmar read or saved them; that version "
                           "is kept in " +
                           defaults_.location(*kept) + ", and Quillmar's settings replace it.");
            return true;
        }
    log_.write(category, LogLevel::error,
               "The stored settings in " + file() +
                   " were changed by another program since Quillmar read or saved them, and that version "
                   "could not be " +
                   std::string(other->bytes ? "copied beside them" : "read (" + other->unreadable + ")") +
                   "; settings are not saved over it.");
    // Nothing may replace a version of which no copy exists, at this save or any later one.
    stopSaving(SavingStatus::Problem::otherVersionNotKept, file());
    return false;
}

void SettingsStore::stopSaving(SavingStatus::Problem why, std::string file) {
    // Set before reporting, so a handler that saves again straight away already meets the stop.
    keepStored_ = true;
    report({why, std::move(file), {}});
}

void SettingsStore::report(SavingStatus status) {
    // Repeated refusals with the same cause and file reach the handler once, not at every change
    // the user makes.
    if (status == status_)
        return;
    status_ = status;
    if (statusChanged_)
        statusChanged_(status_);
}

// Uses the decoder that load() uses, but a failure here leaves the stored record and the saving
// status untouched.
std::optional<Preferences> SettingsStore::importData(std::string_view bytes) const {
    return StoredForm::decodeEnvelope(bytes);
}

std::optional<std::string> SettingsStore::exportData(const Preferences& preferences) const {
    // The same envelope as a save in another layout, so importData() can read it back.
    auto encoded = StoredForm::encodeEnvelope(preferences, StoredForm::EnvelopeStyle::prettySorted);
    if (!encoded.text)
        log_.write(category, LogLevel::error, "Settings not exported: " + encoded.failure);
    return std::move(encoded.text);
}

} // namespace quillmar
