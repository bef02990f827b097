#pragma once

// What passes keep between them. A window the event connection follows tells of every change to it
// (its properties, its configuration, those of the windows holding it), so what a pass read of it stays
// true until such an event: the event connection marks the facts each event may have changed, and the next
// pass reads only those again. The same holds for the root's lists and the primary monitor. A window nobody
// follows is read again by every pass.

#include "models/Rect.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillmar {

class X11PassMemory {
public:
    // The window's events are selected and the server has seen that: from now on every change to it is
    // reported. `info` holds the `fields` read after the selection.
    void follow(const X11WindowInfo& info, unsigned fields);
    void unfollow(xcb_window_t window);
    bool follows(xcb_window_t window) const { return windows_.contains(window); }

    // The facts of a followed window that nothing touched since they were read; none when it is not
    // followed. `missing` gets the groups of `X11Fields::all` to read again.
    const X11WindowInfo* window(xcb_window_t window, unsigned& missing) const;
    // What a read found of a followed window; ignored for any other. A frame found elsewhere than it was
    // held to be counts as a change.
    void learnt(const X11WindowInfo& info, unsigned fields);
    // An event may have changed these groups of a followed window.
    void changed(xcb_window_t window, unsigned fields);
    // Every followed window, as after an event for each.
    void changedAll(unsigned fields);

    // A number that moves at every change to the window and to what its facts are read against (the
    // root's state, the monitors, a memory forgotten); none when the window is not followed.
    std::optional<std::uint64_t> changeCount(xcb_window_t window) const;

    const std::optional<X11RootState>& root() const { return root_; }
    const std::optional<Rect>& primaryBounds() const { return primaryBounds_; }
    void learntRoot(const X11RootState& root, Rect primaryBounds);
    // A root property the state is made of changed, or the window manager may have gone.
    void rootChanged();
    void screensChanged();

    // The root's children, bottom to top, as a pass read them; none once they may have been restacked.
    const std::optional<std::vector<xcb_window_t>>& rootChildren() const { return rootChildren_; }
    void learntRootChildren(std::vector<xcb_window_t> children);
    // A child of the root was configured and lies on `below` now (XCB_NONE: at the bottom). Only a new
    // place calls for reading the children again: a move or a resize during a drag keeps them.
    void childConfigured(xcb_window_t child, xcb_window_t below);
    // A window was created on the root: on top of its siblings.
    void childCreated(xcb_window_t child);
    void destroyed(xcb_window_t window);
    // The root's children came or went otherwise, or were circulated.
    void childrenChanged();

    // The child of the root that holds a followed window, as a pass found it; none before that, and once
    // the window or one holding it moved into another.
    std::optional<xcb_window_t> topLevel(xcb_window_t window) const;
    void learntTopLevel(xcb_window_t window, xcb_window_t topLevel);
    void reparented(xcb_window_t window);

    // Forgets every fact, as when events may have been missed.
    void clear();

private:
    // One per bit of `X11Fields::all`.
    static constexpr int groupCount = 6;
    static_assert(X11Fields::all == (1u << groupCount) - 1);

    struct Entry {
        X11WindowInfo info;
        // When each group was last read, on `clock_`; 0 once the window changed since.
        std::array<std::uint64_t, groupCount> readAt{};
        // When it last changed, on `clock_`.
        std::uint64_t changedAt = 0;
        std::optional<xcb_window_t> topLevel;
    };

    // The groups of the entry read since their last change, its own or every window's.
    unsigned fresh(const Entry& entry) const;
    void stampRead(Entry& entry, unsigned fields);

    // Counts reads and changes; what changed for every window at once is stamped in `everything_` and,
    // per group, in `allChangedAt_`, so forgetting costs the same however many windows there are.
    std::uint64_t clock_ = 0;
    std::uint64_t everything_ = 0;
    std::array<std::uint64_t, groupCount> allChangedAt_{};

    std::unordered_map<xcb_window_t, Entry> windows_;
    std::optional<X11RootState> root_;
    std::optional<Rect> primaryBounds_;
    std::optional<std::vector<xcb_window_t>> rootChildren_;
};

// Copies the groups `fields` of `from` into `into`.
void mergeFields(X11WindowInfo& into, const X11WindowInfo& from, unsigned fields);

} // namespace quillmar
