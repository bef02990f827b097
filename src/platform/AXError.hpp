#pragma once

// The accessibility interface's answer codes. Callers tell only success from failure, except
// `cannotComplete`, which means the target application did not answer within the messaging
// timeout: discovery then keeps what it knew instead of forgetting the application's windows.

#include <cstdint>

namespace quillmar {

enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

} // namespace quillmar
