#include "platform/MemoryUserDefaults.hpp"

namespace quillmar {

std::optional<std::string> MemoryUserDefaults::data(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

bool MemoryUserDefaults::setData(std::string_view key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::string(bytes));
    return true;
}

std::map<std::string, std::string, std::less<>> MemoryUserDefaults::values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace quillmar
