/*
 * Keeps values in a map under one mutex and simulates outside interference with two sets of marks:
 * keys changed by another program and keys whose writes are refused. Reads and plain saves clear a
 * change mark, while the conditional save stops at one. Public methods take the lock themselves,
 * so none may call another while holding it.
 */
#include "platform/MemoryUserDefaults.hpp"

namespace quillmar {

UserDefaults::Stored MemoryUserDefaults::read(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // The mark goes even when the key has no value. Lookup then erase by iterator avoids building
    // a string from the view.
    if (const auto changed = changed_.find(key); changed != changed_.end())
        changed_.erase(changed);
    auto found = values_.find(key);
    if (found == values_.end())
        return {};
    return {found->second, {}};
}

bool MemoryUserDefaults::setData(std::string_view key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // Checked before the mark is cleared, so a refused save leaves the outside change still to be
    // reported.
    if (refused_.count(key) != 0)
        return false;
    if (const auto changed = changed_.find(key); changed != changed_.end())
        changed_.erase(changed);
    values_.insert_or_assign(std::string(key), std::string(bytes));
    return true;
}

// Another program's value is never taken out here: it is seen before anything is written.
UserDefaults::Written MemoryUserDefaults::setDataUnlessChanged(std::string_view key, std::string_view bytes,
                                                               std::string_view) {
    std::lock_guard lock(mutex_);
    // A change outranks a refusal: a key with both marks answers changedElsewhere, and the mark
    // stays.
    if (changed_.count(key) != 0)
        return {Write::changedElsewhere, {}, {}};
    if (const auto refused = refused_.find(key); refused != refused_.end())
        return {Write::refused, {}, refused->second};
    values_.insert_or_assign(std::string(key), std::string(bytes));
    return {Write::written, {}, {}};
}

std::optional<std::string> MemoryUserDefaults::keepData(std::string_view key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (refused_.count(key) != 0)
        return std::nullopt;
    // Takes the lowest free number: with 1 and 3 taken, the value goes under 2.
    for (int number = 1;; ++number) {
        std::string numbered = numberedKey(key, number);
        if (values_.count(numbered) == 0) {
            values_.emplace(numbered, std::string(bytes));
            return numbered;
        }
    }
}

bool MemoryUserDefaults::moveData(std::string_view from, std::string_view to) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(from);
    if (found == values_.end() || refused_.count(to) != 0)
        return false;
    // Taken out before the erase destroys it; inserting last means a move onto the same key keeps
    // its value.
    std::string bytes = std::move(found->second);
    values_.erase(found);
    values_.insert_or_assign(std::string(to), std::move(bytes));
    return true;
}

std::optional<UserDefaults::Stored> MemoryUserDefaults::changedElsewhere(std::string_view key) const {
    {
        std::lock_guard lock(mutex_);
        if (changed_.count(key) == 0)
            return std::nullopt;
    }
    // The block above has released the mutex, which read() locks again. That read clears the mark,
    // so a second call answers none.
    return read(key);
}

void MemoryUserDefaults::storeElsewhere(std::string_view key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // Refusals are not consulted, since they bind only this store's own writes.
    values_.insert_or_assign(std::string(key), std::string(bytes));
    changed_.emplace(key);
}

void MemoryUserDefaults::refuseWrites(std::string_view key, Refusal why) {
    std::lock_guard lock(mutex_);
    refused_.insert_or_assign(std::string(key), std::move(why));
}

void MemoryUserDefaults::allowWrites(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (const auto found = refused_.find(key); found != refused_.end())
        refused_.erase(found);
}

std::map<std::string, std::string, std::less<>> MemoryUserDefaults::values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace quillmar
