#pragma once

// What an application list editor does, as plain values: adding a typed or picked identifier,
// removing one, and the menu of running applications to pick from. The editor
// knows nothing of what its list means.

#include "platform/RunningApplication.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct RunningMenuItem {
    std::int32_t pid = 0;
    std::string title;
    std::string bundle;

    friend bool operator==(const RunningMenuItem&, const RunningMenuItem&) = default;
};

// "Add" stays disabled while the typed text is only white space.
bool canAddTyped(const std::string& draft);

// The list with the identifier appended, or none when an equal entry is already there (nothing to
// write).
std::optional<std::vector<std::string>> withBundle(const std::vector<std::string>& bundles,
                                                   const std::string& bundle);

// The list without any entry equal to the identifier, the others in their order.
std::vector<std::string> withoutBundle(const std::vector<std::string>& bundles, const std::string& bundle);

// The regular applications that have an identifier, stably sorted by name (a missing name sorts as
// empty), titled by name or else by identifier.
std::vector<RunningMenuItem> runningMenu(const std::vector<RunningApplication>& applications);

} // namespace quillmar
