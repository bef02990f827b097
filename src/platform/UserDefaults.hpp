#pragma once

// The per-user key → bytes store that settings live in. Values are opaque bytes (held in a
// std::string); a key either holds one value or none.
//
// Implementations may be called from any thread. None of them throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

class UserDefaults {
public:
    // What reading a key found: a value, nothing, or something that is there but cannot be read.
    struct Stored {
        std::optional<std::string> bytes;
        std::string unreadable; // why something stored could not be read; empty otherwise
    };

    virtual ~UserDefaults() = default;

    virtual Stored read(std::string_view key) const = 0;

    // The bytes stored under `key`, or none when it holds nothing that can be read.
    std::optional<std::string> data(std::string_view key) const { return read(key).bytes; }

    // Replaces the value under `key`. False when nothing was written; the previous value then stays.
    virtual bool setData(std::string_view key, std::string_view bytes) = 0;

    // Moves the value under `from` to `to`, replacing what `to` held, without copying it, so it
    // needs no free space. False when it cannot; both keys then stay as they were.
    virtual bool moveData(std::string_view from, std::string_view to) = 0;

    // The n-th key of a series that keeps values side by side: `key` itself, then "key-2", "key-3", …
    static std::string numberedKey(std::string_view key, int number) {
        std::string numbered(key);
        if (number > 1) {
            numbered += '-';
            numbered += std::to_string(number);
        }
        return numbered;
    }

    // Stores `bytes` under the first of numberedKey(key, 1), numberedKey(key, 2), … that holds nothing,
    // never over a value. The key used, or none when it could be stored under none of them.
    virtual std::optional<std::string> keepData(std::string_view key, std::string_view bytes) = 0;

    // Where the value of `key` is kept, as the user finds it (a file's path); the key itself by default.
    virtual std::string location(std::string_view key) const { return std::string(key); }

    // Why a write was refused, as far as the store can tell.
    struct Refusal {
        enum class Cause { readOnly, full, denied, other };
        Cause cause = Cause::other;
        std::string description; // in the system's words, for `other`

        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    enum class Write {
        written,
        changedElsewhere, // nothing was written: the value is not what this store last read or wrote
        refused,          // nothing was written; the previous value stays
        // Written, but a value another program stored at that very moment was taken out and could not
        // be put back: it is now kept under a key of its own, or, when it could go under none, left
        // beside the stored values where no key reads it (and nothing removes it).
        writtenOtherKept,
        writtenOtherLeft,
    };

    struct Written {
        Write outcome = Write::refused;
        std::string
            otherAt;     // writtenOtherKept, writtenOtherLeft: where that value is now, as location() says
        Refusal refusal; // refused: why
    };

    // Replaces the value under `key` only when it is still what this store last read or wrote there
    // (as changedElsewhere() tells), checking as late as the store can, so that a value another program
    // stores meanwhile is not replaced unseen; one the check itself takes out and cannot put back is
    // kept as keepData(keepOtherUnder, …) would keep it. A store that cannot tell writes as setData() does.
    virtual Written setDataUnlessChanged(std::string_view key, std::string_view bytes,
                                         std::string_view /*keepOtherUnder*/) {
        if (setData(key, bytes))
            return {Write::written, {}, {}};
        return {Write::refused, {}, {}};
    }

    // What is stored under `key` when it is no longer what this store last read or wrote there:
    // another program (or the user, by hand) replaced or changed it since. None when it is the same,
    // when it was removed, or when the store cannot tell.
    virtual std::optional<Stored> changedElsewhere(std::string_view) const { return std::nullopt; }

    // Removes what saves interrupted in an earlier run left behind; answers how many it removed.
    virtual std::size_t removeInterruptedSaves() { return 0; }
};

} // namespace quillmar
