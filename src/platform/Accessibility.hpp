#pragma once

// The accessibility interface: trust, elements, their attributes by name ("AXPosition", "AXRole",
// …), actions ("AXRaise"), the element under a point, the messaging timeout, and per-process
// observers. Every decision about what to read or write is made above this layer; a backend only
// translates these calls. Calls are synchronous and answer the platform's codes; none throws.

#include "platform/AXElement.hpp"
#include "platform/AXError.hpp"
#include "platform/AXObserver.hpp"
#include "platform/AXSizeConstraints.hpp"
#include "platform/AXValue.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

namespace quillmar {

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may use the interface at all.
    virtual bool isProcessTrusted() = 0;
    // The same question, asking the user to grant access when it is missing.
    virtual bool isProcessTrustedPrompting() = 0;

    virtual AXElement systemWide() = 0;
    virtual AXElement application(std::int32_t pid) = 0;

    // Applies to every element from then on: a call that an application does not answer within
    // `seconds` fails with `cannotComplete`.
    virtual AXError setMessagingTimeout(AXElement systemWide, float seconds) = 0;

    virtual AXError copyAttributeValue(AXElement element, std::string_view attribute, AXValue& value) = 0;
    virtual AXError isAttributeSettable(AXElement element, std::string_view attribute, bool& settable) = 0;
    virtual AXError setAttributeValue(AXElement element, std::string_view attribute,
                                      const AXValue& value) = 0;
    virtual AXError performAction(AXElement element, std::string_view action) = 0;
    virtual AXError pid(AXElement element, std::int32_t& pid) = 0;
    // A number that moves whenever anything the element's attributes answer may have changed, so what
    // was read of it under one number still holds while the number stands. `attributeUnsupported` where
    // the backend cannot tell: then only a read tells. Never a call into the application.
    virtual AXError changeCount(AXElement element, std::uint64_t& count) = 0;
    // The sizes the window can take, where the platform tells them (a window's own size hints);
    // `attributeUnsupported` or `noValue` where it does not: then nothing is known of them.
    virtual AXError sizeConstraints(AXElement element, AXSizeConstraints& constraints) = 0;
    // The next reads of the element's position and size ask the window system as it is now, not what a
    // backend keeps of earlier reads: for a caller about to act on the frame it reads. A backend whose
    // reads always ask has nothing to do.
    virtual AXError refreshFrame(AXElement element) {
        (void)element;
        return AXError::success;
    }
    // Global coordinates, origin at the top left of the first screen, y down.
    virtual AXError elementAtPosition(AXElement systemWide, float x, float y, AXElement& element) = 0;

    // Null with an error when the process cannot be observed.
    virtual std::unique_ptr<AXObserver> createObserver(std::int32_t pid, AXNotificationCallback callback,
                                                       AXError& error) = 0;
};

} // namespace quillmar
