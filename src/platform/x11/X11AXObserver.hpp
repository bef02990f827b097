#pragma once

// One process's observer over the event connection: registrations name an element and a
// notification; the backend's changes for that process are delivered to the callback while attached.

#include "platform/AXObserver.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "runtime/WeakGuard.hpp"

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace quillmar {

class X11AXObserver final : public AXObserver {
public:
    X11AXObserver(X11Desktop& desktop, std::int32_t pid, AXNotificationCallback callback);
    ~X11AXObserver() override;

    AXError addNotification(AXElement element, std::string_view notification) override;
    AXError removeNotification(AXElement element, std::string_view notification) override;
    void attach() override { attached_ = true; }
    void detach() override { attached_ = false; }

private:
    void changed(const X11Change& change);
    void deliver(AXElement element, std::string_view notification);

    X11Desktop& desktop_;
    std::int32_t pid_;
    AXNotificationCallback callback_;
    std::uint64_t listener_ = 0;
    bool attached_ = false;
    std::set<std::pair<std::uint64_t, std::string>> registrations_;
    // Expires with the observer, which its own callback may destroy.
    LifetimeGuard alive_;
};

} // namespace quillmar
