/*
 * Turns the workspace's running applications into the list the accessibility service searches, and
 * drives the loop until that coroutine has stored its answer. An engaged optional marks
 * completion, so an empty vector means no windows were found, while no value means the limit ran
 * out.
 */
#include "X11Discovery.hpp"

#include "runtime/Task.hpp"

namespace quillmar::x11test {

namespace {

Task<void> refresh(Platform* platform, AccessibilityService* service,
                   std::optional<std::vector<ManagedWindow>>* found) {
    std::vector<RunningApp> apps;
    // Only regular applications are searched; one without a name or bundle identifier still goes
    // in, with an empty string there.
    for (const RunningApplication& a : platform->workspace.runningApplications())
        if (a.activationPolicy == ActivationPolicy::regular)
            apps.push_back(
                RunningApp{a.pid, a.localizedName.value_or(""), a.bundleIdentifier.value_or(""), false});
    *found = co_await service->discover(std::move(apps), {});
}

} // namespace

std::optional<std::vector<ManagedWindow>> discoverOnLoop(QtLoop& loop, Platform& platform,
                                                         AccessibilityService& service, Duration limit) {
    std::optional<std::vector<ManagedWindow>> found;
    spawn(loop, refresh(&platform, &service, &found));
    loop.runUntil([&] { return found.has_value(); }, limit);
    return found;
}

} // namespace quillmar::x11test
