#pragma once

// One pass over the desktop: what a burst of questions (a discovery with the application scan before
// it, a window list, a placement's reads) learns from the server, read once and shared. The root's
// state and the primary monitor's corner travel together; every listed client is read whole, frame
// included, in one batch. So a pass costs a fixed number of round trips however many windows there
// are. Its owner decides when it ends: at a change the server reports, at a write of ours, at a loop
// turn that asked nothing; never after a span of time.

#include "models/Rect.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11PassMemory.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11Vanished.hpp"
#include "platform/x11/X11WindowInfo.hpp"
#include "runtime/OwnedCallback.hpp"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmar {

class X11Pass {
public:
    // `checkWindow`, `vanished` and `memory` outlive the pass: what one pass learnt about the manager,
    // about made-up ids and about the windows nothing changed since spares the next one. Without a
    // memory every window is read whole. `onFrameRead` hears of every frame the pass reads from the
    // server.
    X11Pass(X11Connection& connection, xcb_window_t& checkWindow, X11Vanished& vanished,
            X11PassMemory* memory = nullptr,
            const OwnedCallback<const X11WindowInfo&>* onFrameRead = nullptr);

    const X11RootState& root();
    // The primary monitor's top-left corner in root coordinates: the origin of the global space.
    Point primaryOrigin();
    // The primary monitor's rectangle in root coordinates, the whole root without monitors.
    Rect primaryBounds();

    // The listed clients that exist, read whole, front to back as the server stacks their frames: those
    // shown first, then the others (minimized, on other desktops), then any whose frame was not found.
    const std::vector<const X11WindowInfo*>& clients();

    // The listed clients of one process, in the same order; empty for a process without any.
    const std::vector<const X11WindowInfo*>& clientsOf(std::int32_t pid);

    // One window, from the clients' batch when it was read, else read alone; none when it is gone.
    // `freshFrame` asks for its geometry as the server has it now, not as before a write of ours.
    const X11WindowInfo* window(xcb_window_t window, bool freshFrame = false);

    // The window with its frame read from the server now, whatever the memory holds: one round trip,
    // for a caller about to act on the frame. None when it is gone.
    const X11WindowInfo* windowWithFreshFrame(xcb_window_t window);

    // What the memory counts of the window's changes; none without a memory or for a window it does not
    // follow.
    std::optional<std::uint64_t> changeCount(xcb_window_t window) const {
        return memory_ ? memory_->changeCount(window) : std::nullopt;
    }

    // A write of ours moves or resizes the window: its frame is read again when next asked for.
    void frameChanged(xcb_window_t window);
    // A write of ours changes its state too: all of it is read again when next asked for.
    void windowChanged(xcb_window_t window);

private:
    // Whether the root's children are known, from this pass or the memory.
    bool knownChildren();
    void learntChildren(std::vector<xcb_window_t> children);
    // The window with its `fields` read now (all of it when 0 and never read) and the rest as read
    // before; none when it is gone. Entries are updated in place, so what the pass handed out stays valid.
    const X11WindowInfo* load(xcb_window_t window, unsigned fields);
    void frameRead(const X11WindowInfo& info, unsigned fields) const;

    X11Connection& x_;
    xcb_window_t& checkWindow_;
    X11Vanished& vanished_;
    X11PassMemory* memory_;
    const OwnedCallback<const X11WindowInfo&>* onFrameRead_;
    std::optional<X11RootState> root_;
    Rect primaryBounds_;
    // Bottom to top.
    std::optional<std::vector<xcb_window_t>> children_;
    std::optional<std::vector<const X11WindowInfo*>> clients_;
    std::optional<std::unordered_map<std::int32_t, std::vector<const X11WindowInfo*>>> byProcess_;
    // Null for a window that is gone. A followed window's entry lives in the memory, any other's here.
    std::unordered_map<xcb_window_t, const X11WindowInfo*> windows_;
    std::unordered_map<xcb_window_t, X11WindowInfo> owned_;
    std::unordered_set<xcb_window_t> staleFrames_;
    std::unordered_set<xcb_window_t> staleWindows_;
};

} // namespace quillmar
