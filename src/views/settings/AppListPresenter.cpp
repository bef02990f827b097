/*
 * Holds the list editor's rules apart from its widgets: what may be typed, how an entry joins or
 * leaves a list, and which applications the menu offers. The functions return new values and leave
 * their arguments unchanged.
 */
#include "views/settings/AppListPresenter.hpp"

#include "views/settings/TextOrder.hpp"

#include <algorithm>

namespace quillmar {

bool canAddTyped(const std::string& draft) {
    return !trimmedText(draft).empty();
}

std::optional<std::vector<std::string>> withBundle(const std::vector<std::string>& bundles,
                                                   const std::string& bundle) {
    // Adding C to {A, B} gives {A, B, C}; adding A gives no value, which tells the caller not to
    // write.
    if (std::any_of(bundles.begin(), bundles.end(),
                    [&](const std::string& entry) { return sameText(entry, bundle); }))
        return std::nullopt;
    std::vector<std::string> list = bundles;
    list.push_back(bundle);
    return list;
}

std::vector<std::string> withoutBundle(const std::vector<std::string>& bundles, const std::string& bundle) {
    std::vector<std::string> list = bundles;
    // Drops every match, not just the first: {A, B, A} without A is {B}.
    std::erase_if(list, [&](const std::string& entry) { return sameText(entry, bundle); });
    return list;
}

std::vector<RunningMenuItem> runningMenu(const std::vector<RunningApplication>& applications) {
    std::vector<RunningApplication> regular;
    std::copy_if(applications.begin(), applications.end(), std::back_inserter(regular),
                 [](const RunningApplication& application) {
                     return application.activationPolicy == ActivationPolicy::regular;
                 });
    // Stable, so applications whose names compare equal keep the order they came in.
    std::stable_sort(regular.begin(), regular.end(),
                     [](const RunningApplication& a, const RunningApplication& b) {
                         return textPrecedes(a.localizedName.value_or(""), b.localizedName.value_or(""));
                     });
    // An application without an identifier is left out, as there would be nothing to add to the
    // list; one without a name shows its identifier.
    std::vector<RunningMenuItem> items;
    for (const RunningApplication& application : regular)
        if (application.bundleIdentifier)
            items.push_back({application.pid,
                             application.localizedName.value_or(*application.bundleIdentifier),
                             *application.bundleIdentifier});
    return items;
}

} // namespace quillmar
