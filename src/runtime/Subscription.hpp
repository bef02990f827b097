#pragma once

// A subscription to notifications; it ends when the token is destroyed (or cancelled).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quillmar {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (end_) {
            std::exchange(end_, nullptr)();
        }
    }

private:
    std::function<void()> end_;
};

namespace detail {

// The subscribers of one source. A subscriber may subscribe or unsubscribe anyone while being notified; one
// removed during a notification is not called afterwards, one added is called from the next notification.
template <class... Args>
class Subscribers {
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<std::function<void(Args...)>> fn;
    };
    struct List {
        std::uint64_t lastId = 0;
        std::vector<Entry> entries;
    };

public:
    Subscription add(std::function<void(Args...)> fn) {
        const std::uint64_t id = ++list_->lastId;
        list_->entries.push_back({id, std::make_shared<std::function<void(Args...)>>(std::move(fn))});
        return Subscription([list = std::weak_ptr<List>(list_), id] {
            if (const auto alive = list.lock()) {
                std::erase_if(alive->entries, [id](const Entry& entry) { return entry.id == id; });
            }
        });
    }

    // Marks the subscribers there are now, for notifyThrough().
    std::uint64_t mark() const { return list_->lastId; }

    void notify(Args... args) const { notifyThrough(mark(), args...); }

    // Notifies the subscribers up to `mark` that are still subscribed.
    void notifyThrough(std::uint64_t mark, Args... args) const {
        const auto list = list_; // the owner may be destroyed by a subscriber
        std::uint64_t after = 0;
        while (true) {
            const auto next =
                std::find_if(list->entries.begin(), list->entries.end(),
                             [&](const Entry& entry) { return entry.id > after && entry.id <= mark; });
            if (next == list->entries.end()) {
                return;
            }
            after = next->id;
            const auto fn = next->fn;
            (*fn)(args...);
        }
    }

    bool empty() const { return list_->entries.empty(); }

private:
    std::shared_ptr<List> list_ = std::make_shared<List>();
};

} // namespace detail
} // namespace quillmar
