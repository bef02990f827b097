/*
 * Keeps what was read of followed windows, the root and the primary monitor until a change is
 * reported. A reader asks which field groups of a window are missing, reads those and hands them
 * back, which merges and stamps them. Reported changes clear stamps or raise a mark shared by all
 * windows. Reads and changes draw on one counter, so comparing two numbers tells which came later.
 * Windows must be followed first: facts about others are dropped.
 */
#include "platform/x11/X11PassMemory.hpp"

#include <algorithm>

namespace quillmar {

void mergeFields(X11WindowInfo& into, const X11WindowInfo& from, unsigned fields) {
    into.window = from.window;
    if (fields & X11Fields::geometry) {
        into.client = from.client;
        into.extents = from.extents;
    }
    if (fields & X11Fields::identity)
        into.pid = from.pid;
    if (fields & X11Fields::naming) {
        into.className = from.className;
        into.role = from.role;
    }
    if (fields & X11Fields::title)
        into.title = from.title;
    if (fields & X11Fields::status) {
        into.state = from.state;
        into.type = from.type;
        into.desktop = from.desktop;
        into.opacity = from.opacity;
    }
    // Either group brings these two, so a read of one alone still refreshes them.
    if (fields & (X11Fields::status | X11Fields::topLevel)) {
        into.viewable = from.viewable;
        into.overrideRedirect = from.overrideRedirect;
    }
    if (fields & X11Fields::abilities) {
        into.transientFor = from.transientFor;
        into.allowedActions = from.allowedActions;
        into.sizeHints = from.sizeHints;
    }
    if (fields & X11Fields::topLevel)
        into.hasWMState = from.hasWMState;
}

// A group counts only when read strictly after the last change to all windows: read at 5 with a
// mark of 7 is stale, read again at 8 it is fresh. A stamp of 0 never passes, since the mark is at
// least 0.
unsigned X11PassMemory::fresh(const Entry& entry) const {
    unsigned groups = 0;
    for (int g = 0; g < groupCount; ++g)
        if (entry.readAt[g] > allChangedAt_[g])
            groups |= 1u << g;
    return groups;
}

void X11PassMemory::stampRead(Entry& entry, unsigned fields) {
    const std::uint64_t now = ++clock_;
    for (int g = 0; g < groupCount; ++g)
        if (fields & (1u << g))
            entry.readAt[g] = now;
}

// Following a window again starts its entry over: groups outside `fields` keep stamp 0 and come
// back as missing. The late tick moves the change count without making the groups just read stale,
// as freshness ignores `changedAt`.
void X11PassMemory::follow(const X11WindowInfo& info, unsigned fields) {
    Entry& entry = windows_[info.window];
    entry.info = info;
    entry.readAt = {};
    entry.topLevel.reset();
    stampRead(entry, fields);
    entry.changedAt = ++clock_;
}

void X11PassMemory::unfollow(xcb_window_t window) {
    windows_.erase(window);
}

// The facts come back even when some are stale, so the caller must look at `missing` before using
// them. The pointer holds until the window is unfollowed.
const X11WindowInfo* X11PassMemory::window(xcb_window_t window, unsigned& missing) const {
    auto it = windows_.find(window);
    if (it == windows_.end()) {
        missing = X11Fields::all;
        return nullptr;
    }
    missing = X11Fields::all & ~fresh(it->second);
    return &it->second.info;
}

void X11PassMemory::learnt(const X11WindowInfo& info, unsigned fields) {
    auto it = windows_.find(info.window);
    if (it == windows_.end())
        return;
    Entry& entry = it->second;
    // A frame read again while it was held as current, and found elsewhere: the event that tells is
    // still on its way, or none was sent. What was read of the window before no longer holds.
    if ((fields & X11Fields::geometry) && (fresh(entry) & X11Fields::geometry) &&
        (entry.info.client != info.client || entry.info.extents != info.extents))
        entry.changedAt = ++clock_;
    // Merged only after the comparison above, which needs the old frame.
    mergeFields(entry.info, info, fields);
    stampRead(entry, fields);
}

// An event that touches no group leaves the change count where it was.
void X11PassMemory::changed(xcb_window_t window, unsigned fields) {
    if (!fields)
        return;
    if (auto it = windows_.find(window); it != windows_.end()) {
        for (int g = 0; g < groupCount; ++g)
            if (fields & (1u << g))
                it->second.readAt[g] = 0;
        it->second.changedAt = ++clock_;
    }
}

void X11PassMemory::changedAll(unsigned fields) {
    everything_ = ++clock_;
    for (int g = 0; g < groupCount; ++g)
        if (fields & (1u << g))
            allChangedAt_[g] = everything_;
}

// The later of the window's own change and the last one shared by all: 4 and 9 give 9.
std::optional<std::uint64_t> X11PassMemory::changeCount(xcb_window_t window) const {
    auto it = windows_.find(window);
    if (it == windows_.end())
        return std::nullopt;
    return std::max(it->second.changedAt, everything_);
}

void X11PassMemory::rootChanged() {
    root_.reset();
    // The active window is read from it.
    everything_ = ++clock_;
}

void X11PassMemory::screensChanged() {
    primaryBounds_.reset();
    // Positions are measured from the primary monitor's corner.
    everything_ = ++clock_;
}

void X11PassMemory::learntRoot(const X11RootState& root, Rect primaryBounds) {
    root_ = root;
    primaryBounds_ = primaryBounds;
}

void X11PassMemory::learntRootChildren(std::vector<xcb_window_t> children) {
    rootChildren_ = std::move(children);
}

// With children 10, 20, 30, a report that 20 lies on 10 keeps the list, and one that it lies on 30
// drops it. A child not in the list drops it too.
void X11PassMemory::childConfigured(xcb_window_t child, xcb_window_t below) {
    if (!rootChildren_)
        return;
    const auto& children = *rootChildren_;
    const auto at = std::find(children.begin(), children.end(), child);
    // Once the children are read, every restack is a configure event that names a new place: one that
    // names the place held is either no restack or one the read already saw.
    if (at != children.end() && (at == children.begin() ? XCB_NONE : *(at - 1)) == below)
        return;
    rootChildren_.reset();
}

// Without a list nothing is added, since a list of one would pass for the whole stack.
void X11PassMemory::childCreated(xcb_window_t child) {
    // Already there when the read came after the creation.
    if (rootChildren_ &&
        std::find(rootChildren_->begin(), rootChildren_->end(), child) == rootChildren_->end())
        rootChildren_->push_back(child);
}

// Removing one child leaves the order of the others true, so the list is kept.
void X11PassMemory::destroyed(xcb_window_t window) {
    if (rootChildren_)
        std::erase(*rootChildren_, window);
    unfollow(window);
}

void X11PassMemory::childrenChanged() {
    rootChildren_.reset();
}

std::optional<xcb_window_t> X11PassMemory::topLevel(xcb_window_t window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? std::nullopt : it->second.topLevel;
}

void X11PassMemory::learntTopLevel(xcb_window_t window, xcb_window_t topLevel) {
    if (auto it = windows_.find(window); it != windows_.end())
        it->second.topLevel = topLevel;
}

void X11PassMemory::reparented(xcb_window_t window) {
    if (auto it = windows_.find(window); it != windows_.end())
        it->second.topLevel.reset();
}

// Entries stay, so the windows are still followed, and the clock runs on, so no earlier change
// count comes back. Top levels belong to no field group and are reset one by one.
void X11PassMemory::clear() {
    changedAll(X11Fields::all);
    root_.reset();
    primaryBounds_.reset();
    rootChildren_.reset();
    for (auto& [window, entry] : windows_)
        entry.topLevel.reset();
}

} // namespace quillmar
