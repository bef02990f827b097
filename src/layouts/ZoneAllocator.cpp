#include "layouts/ZoneAllocator.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace quillmar::ZoneAllocator {
namespace {

using Group = std::vector<const ManagedWindow*>;

// Bounds the whole search so that many zones and many applications cannot stall a command.
constexpr int searchBudget = 4000;

// Zones whose remaining capacity takes `size`, tightest first, lower index first among equals.
std::vector<std::size_t> bestFits(const std::vector<std::size_t>& remaining, std::size_t size) {
    std::vector<std::size_t> zones;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        if (remaining[i] >= size)
            zones.push_back(i);
    }
    // Ordering ties by index is the stable order, without a stable sort's scratch buffer.
    std::sort(zones.begin(), zones.end(), [&](std::size_t a, std::size_t b) {
        return remaining[a] != remaining[b] ? remaining[a] < remaining[b] : a < b;
    });
    return zones;
}

struct Search {
    const std::vector<std::size_t>& sizes;
    std::vector<std::size_t> remaining;
    std::vector<std::size_t> destinations;
    int budget = searchBudget;

    bool place(std::size_t k) {
        if (k == sizes.size())
            return true;
        if (budget < 1)
            return false;
        --budget;
        std::optional<std::size_t> lastTried;
        for (std::size_t zone : bestFits(remaining, sizes[k])) {
            // Zones with the same remaining capacity are interchangeable for the rest of the
            // search; candidates come sorted by capacity, so equal ones are adjacent.
            const std::size_t capacity = remaining[zone];
            if (lastTried && *lastTried == capacity)
                continue;
            lastTried = capacity;
            remaining[zone] -= sizes[k];
            destinations[k] = zone;
            if (place(k + 1))
                return true;
            remaining[zone] += sizes[k];
        }
        return false;
    }
};

// A zone for every group so that each fits whole, or none when the budgeted search finds no such assignment.
std::optional<std::vector<std::size_t>> intactDestinations(const std::vector<std::size_t>& sizes,
                                                           const std::vector<std::size_t>& capacities) {
    Search search{sizes, capacities, std::vector<std::size_t>(sizes.size(), 0)};
    if (!search.place(0))
        return std::nullopt;
    return search.destinations;
}

// The application groups in the order of each application's first window.
std::vector<Group> applicationGroups(const std::vector<ManagedWindow>& windows) {
    std::vector<Group> groups;
    std::unordered_map<std::string_view, std::size_t> index;
    for (const ManagedWindow& window : windows) {
        const auto [it, added] = index.try_emplace(window.bundle, groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(&window);
    }
    return groups;
}

// Fills the zones in order with the windows of `overflow`, never going back to an earlier zone.
void pour(const std::vector<Group>& overflow, std::vector<std::size_t>& remaining,
          std::vector<std::vector<ManagedWindow>>& zones) {
    std::size_t cursor = 0;
    for (const Group& group : overflow) {
        for (const ManagedWindow* window : group) {
            while (cursor < zones.size() && remaining[cursor] == 0)
                ++cursor;
            // The capacities add up to the window count, so this only guards against losing a
            // window should that ever stop holding.
            const std::size_t zone = std::min(cursor, zones.size() - 1);
            zones[zone].push_back(*window);
            if (remaining[zone] > 0)
                --remaining[zone];
        }
    }
}

} // namespace

std::vector<std::vector<ManagedWindow>> groups(const std::vector<ManagedWindow>& windows, int zoneCount) {
    if (zoneCount < 1)
        return {};
    const std::size_t z = static_cast<std::size_t>(zoneCount);
    const std::size_t n = windows.size();
    std::vector<std::vector<ManagedWindow>> zones(z);

    if (z >= n) {
        for (std::size_t i = 0; i < n; ++i)
            zones[i].push_back(windows[i]);
        return zones;
    }

    std::vector<std::size_t> capacities(z);
    for (std::size_t i = 0; i < z; ++i)
        capacities[i] = n / z + (i < n % z ? 1 : 0);

    std::vector<Group> all = applicationGroups(windows);
    std::stable_sort(all.begin(), all.end(),
                     [](const Group& a, const Group& b) { return a.size() > b.size(); });

    std::vector<Group> intact;
    std::vector<Group> overflow;
    for (Group& group : all)
        (group.size() <= capacities[0] ? intact : overflow).push_back(std::move(group));

    std::vector<std::size_t> remaining = capacities;
    std::vector<std::size_t> sizes;
    sizes.reserve(intact.size());
    for (const Group& group : intact)
        sizes.push_back(group.size());

    auto place = [&](const Group& group, std::size_t zone) {
        for (const ManagedWindow* window : group)
            zones[zone].push_back(*window);
        remaining[zone] -= group.size();
    };
    if (const auto destinations = intactDestinations(sizes, capacities)) {
        for (std::size_t k = 0; k < intact.size(); ++k)
            place(intact[k], (*destinations)[k]);
    } else {
        // The search gave up: place each group whole in its tightest zone while one has room.
        for (Group& group : intact) {
            const auto fits = bestFits(remaining, group.size());
            if (fits.empty())
                overflow.push_back(std::move(group));
            else
                place(group, fits.front());
        }
    }

    pour(overflow, remaining, zones);
    return zones;
}

} // namespace quillmar::ZoneAllocator
