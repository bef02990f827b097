#pragma once

// A simulated login item: registering enables it, unregistering clears it, unless a test makes the
// next calls fail; `approvalNeeded` makes a registration end as "requires approval".

#include "platform/LoginItem.hpp"

namespace quillmar {

class SimLoginItem final : public LoginItem {
public:
    LoginItemStatus status() override { return state; }

    std::optional<std::string> registerItem() override {
        if (failure)
            return failure;
        state = approvalNeeded ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
        return std::nullopt;
    }

    std::optional<std::string> unregisterItem() override {
        if (failure)
            return failure;
        state = LoginItemStatus::notRegistered;
        return std::nullopt;
    }

    LoginItemStatus state = LoginItemStatus::notRegistered;
    bool approvalNeeded = false;
    std::optional<std::string> failure;
};

} // namespace quillmar
