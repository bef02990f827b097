/*
 * Answers questions about the root, the client windows and their stacking for one pass, keeping
 * each answer so that later calls need not ask the server again. A lookup tries the pass's own
 * entries, then the optional memory shared with other passes, then the server. The window entries
 * are pointers, into the memory or into the pass's own store, and a null one means the window is
 * gone. Changes reported meanwhile only mark a window; the next suitable lookup reads it again in
 * place, so that lists already handed out stay valid.
 */
#include "platform/x11/X11Pass.hpp"

#include "platform/x11/X11FrameWindows.hpp"
#include "platform/x11/X11MonitorAreas.hpp"
#include "platform/x11/X11Stacking.hpp"

#include <unordered_map>
#include <unordered_set>

namespace quillmar {

X11Pass::X11Pass(X11Connection& connection, xcb_window_t& checkWindow, X11Vanished& vanished,
                 X11PassMemory* memory, const OwnedCallback<const X11WindowInfo&>* onFrameRead)
    : x_(connection), checkWindow_(checkWindow), vanished_(vanished), memory_(memory),
      onFrameRead_(onFrameRead) {}

const X11RootState& X11Pass::root() {
    if (root_)
        return *root_;
    // Root state and primary bounds are remembered as a pair; if either is missing, both are read
    // again.
    if (memory_ && memory_->root() && memory_->primaryBounds()) {
        root_ = *memory_->root();
        primaryBounds_ = *memory_->primaryBounds();
        return *root_;
    }
    // Sent before readRootState waits for its own replies, so the answers to this and to the
    // children arrive along with them.
    const PrimaryOriginRequest origin = requestPrimaryOrigin(x_);
    // Nearly every pass lists the clients, front to back: the root's children travel with its state.
    std::optional<xcb_query_tree_cookie_t> children;
    if (!knownChildren())
        children = requestRootChildren(x_);
    root_ = readRootState(x_, checkWindow_);
    primaryBounds_ = primaryBoundsReply(x_, origin);
    if (children)
        learntChildren(rootChildrenReply(x_, *children));
    if (memory_)
        memory_->learntRoot(*root_, primaryBounds_);
    return *root_;
}

// Never asks the server: it takes over the remembered children if there are any, and otherwise
// leaves the asking to the caller.
bool X11Pass::knownChildren() {
    if (!children_ && memory_ && memory_->rootChildren())
        children_ = *memory_->rootChildren();
    return children_.has_value();
}

void X11Pass::learntChildren(std::vector<xcb_window_t> children) {
    // Before the move, which empties the argument.
    if (memory_)
        memory_->learntRootChildren(children);
    children_ = std::move(children);
}

Point X11Pass::primaryOrigin() {
    return primaryBounds().origin;
}

Rect X11Pass::primaryBounds() {
    // Called for its side effect of filling the bounds.
    root();
    return primaryBounds_;
}

const std::vector<const X11WindowInfo*>& X11Pass::clients() {
    if (clients_)
        return *clients_;
    const X11RootState& state = root();
    // Sized once: the sets are built anew by every pass.
    std::unordered_set<xcb_window_t> listed;
    listed.reserve(state.clients.size());
    std::vector<xcb_window_t> order;
    order.reserve(state.clients.size());
    // The set drops repeats while the vector keeps the order: 5, 7, 5 becomes 5, 7.
    for (xcb_window_t w : state.clients)
        if (listed.insert(w).second)
            order.push_back(w);
    windows_.reserve(windows_.size() + order.size());
    vanished_.keepOnly(listed);
    std::vector<X11WindowRead> unread;
    std::unordered_map<xcb_window_t, xcb_window_t> topLevel;
    std::vector<xcb_window_t> withoutTopLevel;
    for (xcb_window_t w : order) {
        if (vanished_.contains(w)) {
            // A null entry stops later lookups from asking for a window known to be gone.
            windows_.try_emplace(w, nullptr);
            continue;
        }
        // The top level is settled even for a window whose entry exists already, since stacking
        // needs it for every client.
        if (auto known = memory_ ? memory_->topLevel(w) : std::nullopt)
            topLevel[w] = *known;
        else
            withoutTopLevel.push_back(w);
        if (windows_.contains(w))
            continue;
        // Starts at all fields, so without a memory the window is read whole; with one, only what
        // the memory lacks is read.
        unsigned missing = X11Fields::all;
        const X11WindowInfo* known = memory_ ? memory_->window(w, missing) : nullptr;
        if (known && !missing)
            windows_[w] = known;
        else
            unread.push_back(X11WindowRead{w, missing});
    }
    // Which children may be frames is known only from the children; otherwise they are asked for
    // together with the clients.
    if (!knownChildren() && !withoutTopLevel.empty())
        learntChildren(rootChildrenReply(x_, requestRootChildren(x_)));
    // Still unknown only when every client's top level was remembered. Sent ahead of readWindows,
    // so it shares that wait.
    std::optional<xcb_query_tree_cookie_t> children;
    if (!children_)
        children = requestRootChildren(x_);
    X11TopLevelQuestions questions;
    if (!withoutTopLevel.empty()) {
        // Children already known to hold a client are left out of the candidates, which leaves
        // fewer windows to ask about.
        std::unordered_set<xcb_window_t> frames;
        for (const auto& [client, top] : topLevel)
            frames.insert(top);
        std::vector<xcb_window_t> maybeFrames;
        for (xcb_window_t child : *children_)
            if (!frames.contains(child))
                maybeFrames.push_back(child);
        questions = askTopLevels(x_, withoutTopLevel, std::move(maybeFrames));
    }
    // The results run parallel to the windows asked for: infos[i] belongs to unread[i], and
    // found[i] below to withoutTopLevel[i].
    auto infos = readWindows(x_, unread);
    if (children)
        learntChildren(rootChildrenReply(x_, *children));
    const auto found = topLevels(x_, questions);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!found[i])
            continue;
        topLevel[withoutTopLevel[i]] = *found[i];
        if (memory_)
            memory_->learntTopLevel(withoutTopLevel[i], *found[i]);
    }
    for (std::size_t i = 0; i < unread.size(); ++i) {
        const xcb_window_t w = unread[i].window;
        // No answer means the window went away after it was listed; it is noted so that later
        // listings skip it.
        if (!infos[i]) {
            vanished_.note(w);
            windows_[w] = nullptr;
        } else if (memory_ && memory_->follows(w)) {
            memory_->learnt(*infos[i], unread[i].fields);
            unsigned missing = 0;
            // The memory owns what it follows, so the entry points there and not at the local
            // result, which ends with this call.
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
    std::vector<X11StackedClient> stacked;
    std::unordered_map<xcb_window_t, const X11WindowInfo*> existing;
    for (xcb_window_t w : order) {
        // Through window() and not the map, so that an entry marked as changed since is read
        // again, and one that is gone drops out of the list.
        const X11WindowInfo* info = window(w);
        if (!info)
            continue;
        existing[w] = info;
        auto top = topLevel.find(w);
        // A client whose top level was not found is still listed for stacking, with no holder.
        const xcb_window_t holder = top == topLevel.end() ? xcb_window_t{XCB_NONE} : top->second;
        stacked.push_back(X11StackedClient{w, holder, info->viewable});
    }
    clients_.emplace();
    for (xcb_window_t w : frontToBack(*children_, stacked))
        clients_->push_back(existing[w]);
    return *clients_;
}

// Grouped on the first call from the stacked list, so each process's windows come front to back.
// Windows without a process id belong to no group.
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

// Reads the given fields plus any the memory lacks, and gives null when the window cannot be read.
// With fields at 0, a window fully remembered costs no request.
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
    // After the merge, so the listener sees the complete entry and not just the fields read now.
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
        // A failed load is stored as null too, so the window is not asked for again. The first
        // lookup counts as current, which is why both marks are dropped.
        it = windows_.emplace(window, load(window, 0)).first;
        staleFrames_.erase(window);
        staleWindows_.erase(window);
    }
    if (!it->second)
        return nullptr;
    // Read again in place: the clients' list points at the entries.
    if (staleWindows_.erase(window)) {
        // Reading all fields covers the frame, so its separate mark goes as well.
        staleFrames_.erase(window);
        if (!load(window, X11Fields::all))
            return nullptr;
    } else if (freshFrame && staleFrames_.erase(window)) {
        if (!load(window, X11Fields::geometry))
            return nullptr;
    }
    return it->second;
}

// Reads the geometry on every call, marked or not, unlike window(). A window marked as wholly
// changed is read in full, since both marks are cleared below.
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

// Only marks, so a burst of changes costs one read at the next lookup that wants a fresh frame.
// The memory is told as well, because it outlives this mark.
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
