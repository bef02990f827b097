#include "platform/x11/X11Pass.hpp"

#include "platform/x11/X11Monitors.hpp"

#include <unordered_set>

namespace quillmar {

X11Pass::X11Pass(X11Connection& connection, xcb_window_t& checkWindow, X11Vanished& vanished)
    : x_(connection), checkWindow_(checkWindow), vanished_(vanished) {}

const X11RootState& X11Pass::root() {
    if (!root_) {
        const PrimaryOriginRequest origin = requestPrimaryOrigin(x_);
        root_ = readRootState(x_, checkWindow_);
        primaryBounds_ = primaryBoundsReply(x_, origin);
    }
    return *root_;
}

Point X11Pass::primaryOrigin() {
    return primaryBounds().origin;
}

Rect X11Pass::primaryBounds() {
    root();
    return primaryBounds_;
}

const std::vector<const X11WindowInfo*>& X11Pass::clients() {
    if (clients_)
        return *clients_;
    const X11RootState& state = root();
    std::vector<xcb_window_t> order(state.stacking.rbegin(), state.stacking.rend());
    std::unordered_set<xcb_window_t> listed(state.stacking.begin(), state.stacking.end());
    // Clients the manager lists but has not stacked yet still count.
    for (xcb_window_t w : state.clients)
        if (listed.insert(w).second)
            order.push_back(w);
    vanished_.keepOnly(listed);
    std::vector<xcb_window_t> unread;
    for (xcb_window_t w : order) {
        if (windows_.contains(w))
            continue;
        if (vanished_.contains(w))
            windows_[w] = std::nullopt;
        else
            unread.push_back(w);
    }
    auto infos = readWindows(x_, unread, X11Fields::all);
    for (std::size_t i = 0; i < unread.size(); ++i) {
        if (!infos[i])
            vanished_.note(unread[i]);
        windows_[unread[i]] = std::move(infos[i]);
    }
    clients_.emplace();
    for (xcb_window_t w : order)
        if (const X11WindowInfo* info = window(w))
            clients_->push_back(info);
    return *clients_;
}

const std::vector<const X11WindowInfo*>& X11Pass::clientsOf(std::int32_t pid) {
    static const std::vector<const X11WindowInfo*> none;
    if (!byProcess_) {
        byProcess_.emplace();
        for (const X11WindowInfo* info : clients())
            if (info->pid)
                (*byProcess_)[*info->pid].push_back(info);
    }
    auto it = byProcess_->find(pid);
    return it == byProcess_->end() ? none : it->second;
}

const X11WindowInfo* X11Pass::window(xcb_window_t window, bool freshFrame) {
    auto it = windows_.find(window);
    if (it == windows_.end()) {
        it = windows_.emplace(window, readWindow(x_, window, X11Fields::all)).first;
        staleFrames_.erase(window);
        staleWindows_.erase(window);
    }
    if (!it->second)
        return nullptr;
    // Read again in place: the clients' list points at the entries.
    if (staleWindows_.erase(window)) {
        staleFrames_.erase(window);
        auto fresh = readWindow(x_, window, X11Fields::all);
        if (!fresh)
            return nullptr;
        *it->second = std::move(*fresh);
    } else if (freshFrame && staleFrames_.erase(window)) {
        auto geometry = readWindow(x_, window, X11Fields::geometry);
        if (!geometry)
            return nullptr;
        it->second->client = geometry->client;
        it->second->extents = geometry->extents;
    }
    return &*it->second;
}

void X11Pass::frameChanged(xcb_window_t window) {
    staleFrames_.insert(window);
}

void X11Pass::windowChanged(xcb_window_t window) {
    staleWindows_.insert(window);
}

} // namespace quillmar
