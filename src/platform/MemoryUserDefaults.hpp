#pragma once

// A user-defaults store that lives only in memory, for tests.

#include "platform/UserDefaults.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace quillmar {

class MemoryUserDefaults final : public UserDefaults {
public:
    Stored read(std::string_view key) const override;
    bool setData(std::string_view key, std::string_view bytes) override;
    bool moveData(std::string_view from, std::string_view to) override;

    // Every value, for tests that check which keys were written.
    std::map<std::string, std::string, std::less<>> values() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace quillmar
