#include "platform/x11/X11Pass.hpp"

#include "platform/x11/X11Monitors.hpp"

#include <unordered_set>

namespace quillmar {

X11Pass::X11Pass(X11Connection& connection, xcb_window_t& checkWindow, X11Vanished& vanished,
                 X11PassMemory* memory)
    : x_(connection), checkWindow_(checkWindow), vanished_(vanished), memory_(memory) {}

const X11RootState& X11Pass::root() {
    if (root_)
        return *root_;
    if (memory_ && memory_->root() && memory_->primaryBounds()) {
        root_ = *memory_->root();
        primaryBounds_ = *memory_->primaryBounds();
        return *root_;
    }
    const PrimaryOriginRequest origin = requestPrimaryOrigin(x_);
    root_ = readRootState(x_, checkWindow_);
    primaryBounds_ = primaryBoundsReply(x_, origin);
    if (memory_)
        memory_->learntRoot(*root_, primaryBounds_);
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
    std::vector<X11WindowRead> unread;
    for (xcb_window_t w : order) {
        if (windows_.contains(w))
            continue;
        if (vanished_.contains(w)) {
            windows_[w] = std::nullopt;
            continue;
        }
        unsigned missing = X11Fields::all;
        const X11WindowInfo* known = memory_ ? memory_->window(w, missing) : nullptr;
        if (known && !missing)
            windows_[w] = *known;
        else
            unread.push_back(X11WindowRead{w, missing});
    }
    auto infos = readWindows(x_, unread);
    for (std::size_t i = 0; i < unread.size(); ++i) {
        const xcb_window_t w = unread[i].window;
        if (!infos[i]) {
            vanished_.note(w);
        } else if (memory_ && memory_->follows(w)) {
            memory_->learnt(*infos[i], unread[i].fields);
            unsigned missing = 0;
            infos[i] = *memory_->window(w, missing);
        }
        windows_[w] = std::move(infos[i]);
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

std::optional<X11WindowInfo> X11Pass::load(xcb_window_t window, unsigned fields) {
    unsigned missing = X11Fields::all;
    const X11WindowInfo* known = memory_ ? memory_->window(window, missing) : nullptr;
    if (!known)
        return readWindow(x_, window, fields ? fields : X11Fields::all);
    const unsigned wanted = missing | fields;
    if (!wanted)
        return *known;
    auto read = readWindow(x_, window, wanted);
    if (!read)
        return std::nullopt;
    memory_->learnt(*read, wanted);
    return *memory_->window(window, missing);
}

const X11WindowInfo* X11Pass::window(xcb_window_t window, bool freshFrame) {
    auto it = windows_.find(window);
    if (it == windows_.end()) {
        it = windows_.emplace(window, load(window, 0)).first;
        staleFrames_.erase(window);
        staleWindows_.erase(window);
    }
    if (!it->second)
        return nullptr;
    // Read again in place: the clients' list points at the entries.
    if (staleWindows_.erase(window)) {
        staleFrames_.erase(window);
        auto fresh = load(window, X11Fields::all);
        if (!fresh)
            return nullptr;
        *it->second = std::move(*fresh);
    } else if (freshFrame && staleFrames_.erase(window)) {
        auto geometry = load(window, X11Fields::geometry);
        if (!geometry)
            return nullptr;
        it->second->client = geometry->client;
        it->second->extents = geometry->extents;
    }
    return &*it->second;
}

void X11Pass::frameChanged(xcb_window_t window) {
    staleFrames_.insert(window);
    if (memory_)
        memory_->changed(window, X11Fields::geometry);
}

void X11Pass::windowChanged(xcb_window_t window) {
    staleWindows_.insert(window);
    if (memory_)
        memory_->changed(window, X11Fields::all);
}

} // namespace quillmar
