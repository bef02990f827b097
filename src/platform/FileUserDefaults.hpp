#pragma once

// The user-defaults store on disk: one file per key in one folder, by default
// $XDG_CONFIG_HOME/quillmar (or ~/.config/quillmar).
//
// Settings hold window titles, which may name documents, so files are the owner's only. A value is
// replaced atomically: it is written to a temporary file beside the one it replaces, flushed, and
// renamed over it, so a crash mid-save leaves the previous value whole. A key's file may be a link
// to a regular file of the user's (settings kept with other dotfiles): saves then replace the file
// it points to and the link stays.

#include "platform/AtomicFile.hpp"
#include "platform/UserDefaults.hpp"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillmar {

class FileUserDefaults : public UserDefaults {
public:
    // The largest value read; a larger file counts as unreadable. Far above any settings the
    // program writes, so a runaway or hostile file is never read whole.
    static constexpr std::size_t maximumValueSize = 8 * 1024 * 1024;

    explicit FileUserDefaults(std::filesystem::path folder);

    // The standard folder from the environment; none when neither variable gives an absolute path.
    static std::optional<std::filesystem::path> standardFolder();
    // The same from given values of XDG_CONFIG_HOME and HOME (either may be null). A relative
    // XDG_CONFIG_HOME is ignored, as the XDG rules ask.
    static std::optional<std::filesystem::path> standardFolder(const char* xdgConfigHome, const char* home);

    // The file name a key is kept under: ASCII letters, digits, '.', '-' and '_' stay, every other
    // byte and a leading '.' become %XX. No key can therefore name a folder, a hidden file (where
    // temporary files live) or a path outside the folder. Empty for the empty key, which is refused.
    static std::string fileName(std::string_view key);

    const std::filesystem::path& folder() const { return folder_; }

    // Only regular files are read (a FIFO or device is never opened), up to maximumValueSize.
    Stored read(std::string_view key) const override;
    // Refuses a key whose stored value was last found present but unreadable, so a save never
    // replaces settings that could not be read; refuses too a link that does not lead to a regular
    // file of the user's.
    bool setData(std::string_view key, std::string_view bytes) override;
    // The same checks, and the one of writeUnlessChanged(): the file is still what this store last
    // read or wrote, up to the moment the new one takes its place. Another program's file that comes
    // out of that last check and cannot be put back is moved to the first free file of the series of
    // `keepOtherUnder`, or else left under the temporary name, which no clean-up takes from it.
    Written setDataUnlessChanged(std::string_view key, std::string_view bytes,
                                 std::string_view keepOtherUnder) override;
    // A new file, moved to its name only where nothing is.
    std::optional<std::string> keepData(std::string_view key, std::string_view bytes) override;
    // The key's file in the folder.
    std::string location(std::string_view key) const override;
    // A rename inside the folder; a link moves as it is.
    bool moveData(std::string_view from, std::string_view to) override;
    // Tells by the file's identity (a link is followed) against what it was when this store last read
    // the key or right after it wrote it.
    std::optional<Stored> changedElsewhere(std::string_view key) const override;
    // Temporary files of our own naming that only an unfinished save leaves (see removeInterruptedSave()),
    // in the folder and beside the files its links lead to.
    std::size_t removeInterruptedSaves() override;

protected:
    // The steps of a save that others can see (moveFile()): naming its temporary file, and moving the
    // flushed file to the key's file. Tests override it to stop a save, or to act as another program or
    // instance would at that moment.
    virtual bool move(const std::filesystem::path& from, const std::filesystem::path& to, Move how);

private:
    // Writes `bytes` to the key's file, over what is there when `expected` is none; another program's
    // file that the write takes out goes to the first free file of the series of `keepKey`. The lock is
    // held.
    Written write(const std::string& name, std::string_view bytes, std::optional<Expected> expected,
                  std::string_view keepKey = {});
    // The files of the series of `key` (numberedKey()), by number.
    FreeNames series(std::string_view key) const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> unreadable_;
    // What each key's file was when this store last read it or right after it wrote it; none when there
    // was none.
    mutable std::map<std::string, std::optional<FileIdentity>> known_;
};

} // namespace quillmar
