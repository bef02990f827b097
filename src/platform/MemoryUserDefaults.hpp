#pragma once

// A user-defaults store that lives only in memory, for tests.

#include "platform/UserDefaults.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace quillmar {

class MemoryUserDefaults final : public UserDefaults {
public:
    Stored read(std::string_view key) const override;
    bool setData(std::string_view key, std::string_view bytes) override;
    bool moveData(std::string_view from, std::string_view to) override;
    Written setDataUnlessChanged(std::string_view key, std::string_view bytes,
                                 std::string_view keepOtherUnder) override;
    std::optional<std::string> keepData(std::string_view key, std::string_view bytes) override;
    std::optional<Stored> changedElsewhere(std::string_view key) const override;

    // Another program stores `bytes` under `key`: changedElsewhere() tells until this store next reads
    // or writes the key.
    void storeElsewhere(std::string_view key, std::string_view bytes);
    // From now on nothing can be written or moved under `key` (nor kept in its series), as in a folder
    // that became read-only; saves are refused for `why`. allowWrites() ends it.
    void refuseWrites(std::string_view key, Refusal why = {Refusal::Cause::readOnly, {}});
    void allowWrites(std::string_view key);

    // Every value, for tests that check which keys were written.
    std::map<std::string, std::string, std::less<>> values() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
    mutable std::set<std::string, std::less<>> changed_;
    std::map<std::string, Refusal, std::less<>> refused_;
};

} // namespace quillmar
