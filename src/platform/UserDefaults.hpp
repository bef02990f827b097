#pragma once

// The per-user key → bytes store that settings live in. Values are opaque bytes (held in a
// std::string); a key either holds one value or none.
//
// Implementations may be called from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The bytes stored under `key`, or none when it holds nothing that can be read.
    virtual std::optional<std::string> data(std::string_view key) const = 0;

    // Replaces the value under `key`. False when nothing was written; the previous value then stays.
    virtual bool setData(std::string_view key, std::string_view bytes) = 0;
};

} // namespace quillmar
