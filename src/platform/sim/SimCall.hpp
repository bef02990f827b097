#pragma once

// One call the simulated desktop received, with the virtual time at which it was answered, so tests
// can assert "no write", "one position write" or the order of writes.

#include "platform/AXElement.hpp"
#include "platform/AXError.hpp"
#include "platform/AXValue.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <string>

namespace quillmar {

enum class SimCallKind {
    trustQuery,
    setTimeout,
    read,
    settableQuery,
    write,
    action,
    pidQuery,
    elementAtPosition,
    createObserver,
    addNotification,
    removeNotification,
    attach,
    detach,
    changeQuery,
    constraintsQuery,
};

struct SimCall {
    Duration time{};
    SimCallKind kind = SimCallKind::read;
    AXElement element;
    std::string name; // attribute, action or notification
    AXValue value;    // the value written
    AXError result = AXError::success;
};

} // namespace quillmar
