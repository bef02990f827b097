#pragma once

// Ids in the window manager's client list that answered "no such window". Any client may write that
// list, and one that fills it with made-up ids must not make every later change read them all again:
// they are skipped for as long as they stay listed, and forgotten once they leave the list (an id can
// come back as a real window later).

#include <xcb/xcb.h>

#include <unordered_set>
#include <vector>

namespace quillmar {

class X11Vanished {
public:
    bool contains(xcb_window_t window) const { return ids_.contains(window); }
    void note(xcb_window_t window) { ids_.insert(window); }
    // The id names a window again; true when it was held as vanished.
    bool forget(xcb_window_t window) { return ids_.erase(window) > 0; }
    void keepOnly(const std::unordered_set<xcb_window_t>& listed) {
        std::erase_if(ids_, [&](xcb_window_t w) { return !listed.contains(w); });
    }

private:
    std::unordered_set<xcb_window_t> ids_;
};

} // namespace quillmar
