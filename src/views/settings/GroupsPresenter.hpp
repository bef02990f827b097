#pragma once

// The Window Groups section as plain values: the eligible windows in their order with their labels and
// floating state, the live groups, and when creating a group is allowed.

#include "models/Localizer.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/UUID.hpp"
#include "models/WindowAssignment.hpp"
#include "models/WindowGroup.hpp"
#include "models/WindowID.hpp"

#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {

struct WindowRow {
    ManagedWindow window;
    std::string title; // "Untitled Window" for an empty title
    std::string detail;
    std::string accessibleLabel;
    bool selected = false;
    bool floating = false;
    std::string floatTitle;
};

struct GroupRow {
    UUID id;
    std::string name;
    std::string memberCount;
    bool canRestoreFrames = false;

    friend bool operator==(const GroupRow&, const GroupRow&) = default;
};

// The windows commands may act on, stably ordered by application, then title.
std::vector<ManagedWindow> eligibleWindows(const std::vector<ManagedWindow>& windows);

// The live windows that the saved floating windows stand for, matched among all windows.
std::unordered_set<WindowID> floatingWindowIDs(const std::vector<WindowAssignment>& floatingWindows,
                                               const std::vector<ManagedWindow>& windows);

// "1440 × 900 px", each side rounded half away from zero.
std::string sizeText(Size size);

std::vector<WindowRow> windowRows(const std::vector<ManagedWindow>& windows,
                                  const std::unordered_set<WindowID>& selection,
                                  const std::vector<WindowAssignment>& floatingWindows,
                                  const Localizer& localizer);

std::vector<GroupRow> groupRows(const std::vector<WindowGroup>& groups, const Localizer& localizer);

bool canCreateGroup(const std::string& name, bool trusted, bool hasActionWindows);

} // namespace quillmar
