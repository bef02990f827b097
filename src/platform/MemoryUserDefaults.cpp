#include "platform/MemoryUserDefaults.hpp"

namespace quillmar {

UserDefaults::Stored MemoryUserDefaults::read(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end())
        return {};
    return {found->second, {}};
}

bool MemoryUserDefaults::setData(std::string_view key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::string(bytes));
    return true;
}

bool MemoryUserDefaults::moveData(std::string_view from, std::string_view to) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(from);
    if (found == values_.end())
        return false;
    std::string bytes = std::move(found->second);
    values_.erase(found);
    values_.insert_or_assign(std::string(to), std::move(bytes));
    return true;
}

std::map<std::string, std::string, std::less<>> MemoryUserDefaults::values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace quillmar
