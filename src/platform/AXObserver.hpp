#pragma once

// One process's notification observer. Registrations name an element of that process and a
// notification; deliveries reach the callback given at creation, on the main loop, only while the
// observer is attached. Destroying the observer ends every registration made through it, and no
// callback runs afterwards, not even one that was already on its way.

#include "platform/AXElement.hpp"
#include "platform/AXError.hpp"

#include <functional>
#include <string_view>

namespace quillmar {

using AXNotificationCallback = std::function<void(AXElement element, std::string_view notification)>;

class AXObserver {
public:
    virtual ~AXObserver() = default;

    virtual AXError addNotification(AXElement element, std::string_view notification) = 0;
    virtual AXError removeNotification(AXElement element, std::string_view notification) = 0;

    // Deliveries start when attached to the main loop and stop when detached; both are idempotent.
    virtual void attach() = 0;
    virtual void detach() = 0;
};

} // namespace quillmar
