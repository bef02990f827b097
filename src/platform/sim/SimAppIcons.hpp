/*
 * Answers icon requests from a map that a test fills by process id, and logs each of them before
 * the lookup, so misses are recorded too.
 */
#pragma once

// Simulated application icons: a test gives applications icons; every request is recorded.

#include "platform/AppIcons.hpp"

#include <map>
#include <utility>

namespace quillmar {

class SimAppIcons final : public AppIcons {
public:
    struct Request {
        std::int32_t pid = 0;
        int size = 0;

        friend bool operator==(const Request&, const Request&) = default;
    };

    std::optional<AppIcon> icon(std::int32_t pid, int size) override {
        requests.push_back(Request{pid, size});
        // Only the pid selects the icon; the size is logged but does not change the answer.
        const auto found = icons.find(pid);
        if (found == icons.end())
            return std::nullopt;
        return found->second;
    }
    AppIcon genericIcon() override { return generic; }

    std::map<std::int32_t, AppIcon> icons;
    AppIcon generic{.name = "application-x-executable"};
    std::vector<Request> requests;
};

} // namespace quillmar
