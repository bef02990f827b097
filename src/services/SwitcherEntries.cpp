/*
 * Builds the switcher's list in three passes whose order matters. Managed windows come first and
 * leave behind the numbers and keys that go into the selection of windows on other desktops.
 * Applications come last, since they are added only when neither earlier pass gave their process
 * an entry. The remaining functions derive a thumbnail's window number and the display texts from
 * a finished entry.
 */
#include "services/SwitcherEntries.hpp"

#include "services/SwitcherLogic.hpp"
#include "services/WindowServer.hpp"

#include <map>
#include <set>
#include <utility>

namespace quillmar::SwitcherEntries {
namespace {

using WindowServer::VisibleWindow;

WindowSwitcherEntry managedEntry(const ManagedWindow& window, const Localizer& localizer) {
    WindowSwitcherEntry entry;
    entry.pid = window.id.pid;
    entry.window = window;
    entry.application = window.application;
    // Only the displayed title is replaced. The copy in `entry.window` keeps its empty title, and
    // collect() builds its minimized key from the original window too.
    entry.title = window.title.empty() ? localizer.text("Untitled") : window.title;
    if (window.minimized)
        entry.note = localizer.text("Minimized");
    return entry;
}

WindowSwitcherEntry otherSpaceEntry(const VisibleWindow& listed,
                                    const std::map<std::int32_t, std::string>& names,
                                    const Localizer& localizer) {
    WindowSwitcherEntry entry;
    entry.pid = listed.pid;
    // This entry carries a window number but no managed window, so thumbnailWindow() can answer
    // from the number alone.
    entry.cgWindowID = listed.id;
    const auto name = names.find(listed.pid);
    entry.application = name != names.end() ? name->second : localizer.text("App");
    entry.title = listed.title;
    entry.note = localizer.text("Other Desktop");
    return entry;
}

WindowSwitcherEntry applicationEntry(const RunningApp& application, const Localizer& localizer) {
    WindowSwitcherEntry entry;
    entry.pid = application.pid;
    entry.application = application.name;
    // Only a hidden application gets a note; otherwise the title alone explains why there is no
    // window to show.
    if (application.hidden) {
        entry.title = localizer.text("Hidden app");
        entry.note = localizer.text("Hidden");
    } else {
        entry.title = localizer.text("No window on this desktop");
    }
    return entry;
}

} // namespace

std::vector<WindowSwitcherEntry> collect(const Sources& sources, const Localizer& localizer) {
    const std::vector<ManagedWindow> ordered =
        SwitcherLogic::order(sources.windows, sources.visible, sources.focused);
    std::vector<WindowSwitcherEntry> entries;
    entries.reserve(ordered.size());
    std::set<std::uint32_t> known;
    std::set<std::string> minimizedTitles;
    for (const ManagedWindow& window : ordered) {
        entries.push_back(managedEntry(window, localizer));
        // Matching uses the list of every workspace, since a managed window need not be on screen.
        // A window without a match adds no number to `known`; a minimized one is also recorded by
        // process and title, whether or not it matched.
        if (const auto listed = WindowServer::matchingWindow(window, sources.all))
            known.insert(listed->id);
        if (window.minimized)
            minimizedTitles.insert(SwitcherLogic::minimizedKey(window.id.pid, window.title));
    }

    std::set<std::int32_t> regularPIDs;
    std::map<std::int32_t, std::string> names;
    for (const RunningApp& application : sources.applications) {
        regularPIDs.insert(application.pid);
        names.emplace(application.pid, application.name); // the first name wins
    }
    for (const VisibleWindow& listed :
         SwitcherLogic::otherSpaceWindows(sources.all, known, regularPIDs, minimizedTitles))
        entries.push_back(otherSpaceEntry(listed, names, localizer));

    // This set must be filled after both window passes. If process 40 has just one titled window,
    // on another desktop, that entry already puts 40 here and no application entry follows.
    std::set<std::int32_t> listedPIDs;
    for (const WindowSwitcherEntry& entry : entries)
        listedPIDs.insert(entry.pid);
    const std::set<std::int32_t> owners = SwitcherLogic::pidsWithWindows(sources.all);
    for (const RunningApp& application : sources.applications) {
        // The second condition leaves out applications that run without owning a window, so they
        // do not fill the switcher with empty tiles.
        if (!listedPIDs.contains(application.pid) && owners.contains(application.pid))
            entries.push_back(applicationEntry(application, localizer));
    }
    return entries;
}

std::optional<std::uint32_t> thumbnailWindow(const WindowSwitcherEntry& entry,
                                             const std::vector<WindowServer::VisibleWindow>& visible) {
    if (entry.cgWindowID)
        return entry.cgWindowID;
    if (!entry.window)
        return std::nullopt;
    // Here the on-screen list is searched, unlike in collect(), so a managed window found only on
    // another workspace yields no thumbnail number.
    if (const auto listed = WindowServer::matchingWindow(*entry.window, visible))
        return listed->id;
    return std::nullopt;
}

std::string tileTitle(const WindowSwitcherEntry& entry) {
    // A minimized window titled "Draft" reads "Minimized — Draft". A hidden application shows just
    // "Hidden app", as its title already says what the note would.
    if (entry.note && entry.isWindow())
        return *entry.note + " — " + entry.title;
    return entry.title;
}

std::string accessibilityLabel(const WindowSwitcherEntry& entry) {
    // The note goes last and applies to applications too, giving "Editor, Draft, Minimized" or
    // "Editor, Hidden app, Hidden".
    std::string label = entry.application + ", " + entry.title;
    if (entry.note)
        label += ", " + *entry.note;
    return label;
}

} // namespace quillmar::SwitcherEntries
