#include "platform/x11/X11Pass.hpp"

#include "platform/x11/X11MonitorAreas.hpp"

#include <unordered_set>

namespace quillmar {

X11Pass::X11Pass(X11Connection& connection, xcb_window_t& checkWindow, X11Vanished& vanished,
                 X11PassMemory* memory, const OwnedCallback<const X11WindowInfo&>* onFrameRead)
    : x_(connection), checkWindow_(checkWindow), vanished_(vanished), memory_(memory),
      onFrameRead_(onFrameRead) {}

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
    // Sized once: the sets are built anew by every pass.
    std::unordered_set<xcb_window_t> listed;
    listed.reserve(state.stacking.size() + state.clients.size());
    listed.insert(state.stacking.begin(), state.stacking.end());
    windows_.reserve(windows_.size() + state.stacking.size() + state.clients.size());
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
            windows_[w] = nullptr;
            continue;
        }
        unsigned missing = X11Fields::all;
        const X11WindowInfo* known = memory_ ? memory_->window(w, missing) : nullptr;
        if (known && !missing)
            windows_[w] = known;
        else
            unread.push_back(X11WindowRead{w, missing});
    }
    auto infos = readWindows(x_, unread);
    for (std::size_t i = 0; i < unread.size(); ++i) {
        const xcb_window_t w = unread[i].window;
        if (!infos[i]) {
            vanished_.note(w);
            windows_[w] = nullptr;
        } else if (memory_ && memory_->follows(w)) {
            memory_->learnt(*infos[i], unread[i].fields);
            unsigned missing = 0;
            windows_[w] = memory_->window(w, missing);
        } else {
            X11WindowInfo& owned = owned_[w];
            owned = std::move(*infos[i]);
            windows_[w] = &owned;
        }
    }
    // Once every entry is in place: what hears of a read may ask the pass again.
    for (const X11WindowRead& read : unread)
        if (const X11WindowInfo* info = windows_[read.window])
            frameRead(*info, read.fields);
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

const X11WindowInfo* X11Pass::load(xcb_window_t window, unsigned fields) {
    unsigned missing = X11Fields::all;
    if (const X11WindowInfo* known = memory_ ? memory_->window(window, missing) : nullptr) {
        const unsigned wanted = missing | fields;
        if (!wanted)
            return known;
        auto read = readWindow(x_, window, wanted);
        if (!read)
            return nullptr;
        // In place: the entry the pass already points at.
        memory_->learnt(*read, wanted);
        frameRead(*known, wanted);
        return known;
    }
    auto found = owned_.find(window);
    // A window this pass never read is read whole.
    const unsigned wanted = fields && found != owned_.end() ? fields : X11Fields::all;
    auto read = readWindow(x_, window, wanted);
    if (!read)
        return nullptr;
    if (found == owned_.end())
        found = owned_.emplace(window, std::move(*read)).first;
    else
        mergeFields(found->second, *read, wanted);
    frameRead(found->second, wanted);
    return &found->second;
}

void X11Pass::frameRead(const X11WindowInfo& info, unsigned fields) const {
    if ((fields & X11Fields::geometry) && onFrameRead_)
        (*onFrameRead_)(info);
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
        if (!load(window, X11Fields::all))
            return nullptr;
    } else if (freshFrame && staleFrames_.erase(window)) {
        if (!load(window, X11Fields::geometry))
            return nullptr;
    }
    return it->second;
}

const X11WindowInfo* X11Pass::windowWithFreshFrame(xcb_window_t window) {
    auto it = windows_.find(window);
    if (it != windows_.end() && !it->second)
        return nullptr;
    const unsigned fields = staleWindows_.contains(window) ? X11Fields::all : X11Fields::geometry;
    const X11WindowInfo* info = load(window, fields);
    if (it == windows_.end())
        windows_.emplace(window, info);
    staleFrames_.erase(window);
    staleWindows_.erase(window);
    return info;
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
