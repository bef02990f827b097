#pragma once

// Keeps the one settings record in the user-defaults store, and makes and reads export files.
//
// Both hold the record inside a versioned envelope. The store shows nothing to the user; it logs, and
// tells its owner whether the latest change is saved. Stored settings that cannot be read become the
// defaults, and nothing the user saved is lost: their bytes are copied to the backup key, or moved there
// when no copy can be written, or else left in place and never saved over. Another program's version
// that a save meets is kept under a key of its own, never over the backup.

#include "models/Preferences.hpp"
#include "platform/Log.hpp"
#include "platform/UserDefaults.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace quillmar {

class SettingsStore {
public:
    static constexpr std::string_view key = "Quillmar.localConfiguration";
    static constexpr std::string_view backupKey = "Quillmar.localConfiguration.backup";
    // The first of the keys (numbered after it, UserDefaults::numberedKey()) that versions of the stored
    // settings another program saved are kept under.
    static constexpr std::string_view otherVersionKey = "Quillmar.localConfiguration.other-version";

    // Whether the latest change is saved, and if not, why.
    struct SavingStatus {
        enum class Problem {
            none,
            // The latest save did not happen; the next one may.
            refused,      // the user-defaults store refused it (`refusal`)
            keptChanging, // another program kept changing the stored settings meanwhile
            // Saving stopped for the rest of the run:
            storedUnreadable,    // the stored settings could not be read, and no copy of them could be made
            otherVersionNotKept, // another program saved a version, and no copy of it could be made
            otherVersionLeft,    // another program's version could go nowhere but under `file`
        };
        Problem problem = Problem::none;
        // Where the settings are kept (for otherVersionLeft: where that version is), as the store names it.
        std::string file;
        UserDefaults::Refusal refusal;

        friend bool operator==(const SavingStatus&, const SavingStatus&) = default;
    };

    // Why a save was refused, in words for the user: one of the program's own texts (a localization key),
    // or, for a cause it has no text for, the error as the system words it.
    static std::string reason(const UserDefaults::Refusal& refusal);

    // Diagnostics (an unreadable stored record, a refused save) go to `log`; the owner learns whether the
    // latest change is saved (onSavingStatus()).
    SettingsStore(UserDefaults& defaults, Log& log) : defaults_(defaults), log_(log) {}
    // Ends after the last record handed over is saved.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // From now on a save only hands the record to a thread of the store's own, which writes it at
    // once (a larger record takes longer to encode and write than a keystroke may take); records
    // handed over while one is being written are coalesced into the newest. After load(); `defaults`
    // and `log` must then be usable from that thread too.
    void writeInBackground();
    // Returns once every record handed over so far is saved.
    void flush();

    // From now on, `handler` is called whenever the saving status changes (a save is refused, a later one
    // works, saving stops), on the thread that found out: the caller of load() or save(), or the store's
    // own once it writes in the background. Set before load().
    void onSavingStatus(std::function<void(const SavingStatus&)> handler) {
        statusChanged_ = std::move(handler);
    }

    // The stored record, or the defaults when there is none or it cannot be read. Called once at
    // start: it also clears away what interrupted saves left behind. Unreadable bytes are copied
    // to the backup key and left in place until the next save replaces them; when the copy cannot
    // be written they are moved there instead, and when neither works they stay where they are and
    // this store saves nothing over them.
    Preferences load();

    // Writes the record (or hands it over, see writeInBackground()); on failure the previous stored
    // value stays. A stored record that another program wrote since this store last read or wrote it,
    // up to the moment the new one takes its place, is first copied under a key of its own (and logged);
    // when no copy can be made, nothing is saved over it, then or later. One that the last check takes
    // out and cannot put back is moved under a key of its own instead, and the save counts.
    void save(const Preferences& preferences);

    // The record in an export file, or none when the bytes are not a version-1 envelope.
    // Writes nothing.
    std::optional<Preferences> importData(std::string_view bytes) const;

    // The bytes of an export file (indented, keys sorted), or none when the record cannot be written.
    std::optional<std::string> exportData(const Preferences& preferences) const;

private:
    // A save that finds a new version of another program's at each attempt gives up after this many;
    // every version it found is kept, and the next save tries again.
    static constexpr int writeAttempts = 3;

    void saveNow(const Preferences& preferences);
    void writeHandedOver();
    Preferences loadStored();
    void setAside(std::string_view bytes);
    bool keepEarlierBackup(std::string_view bytes);
    // False when a version saved by another program is stored and could not be kept.
    bool keepVersionSavedElsewhere();
    void stopSaving(SavingStatus::Problem why, std::string file);
    void report(SavingStatus status);
    std::string file() const { return defaults_.location(key); }

    UserDefaults& defaults_;
    Log& log_;
    // Set once saving stopped: what is stored could not be read, or another program's version could
    // not be kept, and no backup of it could be made.
    bool keepStored_ = false;
    std::function<void(const SavingStatus&)> statusChanged_;
    // The status last reported; only the thread that saves touches it.
    SavingStatus status_;

    // The background writer: the newest record not yet being written, and whether one is.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Preferences> handedOver_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace quillmar
