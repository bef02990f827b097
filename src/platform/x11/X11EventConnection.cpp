#include "platform/x11/X11EventConnection.hpp"

#include "platform/x11/X11FrameWindows.hpp"
#include "platform/x11/X11Replies.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <poll.h>
#include <xcb/randr.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <utility>

namespace quillmar {

namespace {

constexpr std::uint32_t clientEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
// A container inside a frame that moves, goes or is unmapped moves or hides its client without any event
// of the client's own (icewm keeps each client in one).
constexpr std::uint32_t ancestorEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// A window of our own whose unmapping matters.
constexpr std::uint32_t watchedEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Never SubstructureRedirect: that belongs to the window manager. Focus changes on the root tell when
// a keyboard grab on it ends. The root's own configure events tell of RandR monitors set or deleted,
// which send no RandR event.
constexpr std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                     XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
// How long one dispatch may hold the loop.
constexpr auto dispatchBudget = std::chrono::milliseconds(4);

} // namespace

X11EventConnection::X11EventConnection(std::unique_ptr<X11Connection> connection)
    : connection_(std::move(connection)) {
    xcb_connection_t* c = connection_->xcb();
    xcb_change_window_attributes(c, connection_->root(), XCB_CW_EVENT_MASK, &rootEvents);
    if (connection_->hasRandR())
        xcb_randr_select_input(c, connection_->root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    // Appending nothing to a property of our own window makes the server send an event stamped with its
    // time: the first timestamp arrives with the first dispatch, without waiting for it here.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, connection_->ownWindow(), connection_->atoms().timestamp,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    X11RootState root = readRootState(*connection_, checkWindow_);
    adopt(root.clients, false);
    active_ = root.active;
    connection_->flush();
}

X11EventConnection::~X11EventConnection() = default;

int X11EventConnection::fileDescriptor() const {
    return xcb_get_file_descriptor(connection_->xcb());
}

bool X11EventConnection::dispatch() {
    WeakGuard alive = alive_.weak();
    const auto deadline = std::chrono::steady_clock::now() + dispatchBudget;
    bool announced = false;
    // Read an event or settled something.
    bool worked = false;
    // The socket is read once: what arrives later makes it readable again, and a second read would
    // mostly find nothing. Held events came before anything still unread.
    bool readSocket = true;
    bool marked = false;
    const auto next = [&]() -> XReply<xcb_generic_event_t> {
        marked = !held_.empty();
        if (marked) {
            XReply<xcb_generic_event_t> event = std::move(held_.front());
            held_.pop_front();
            return event;
        }
        xcb_connection_t* c = connection_->xcb();
        return XReply<xcb_generic_event_t>(std::exchange(readSocket, false) ? xcb_poll_for_event(c)
                                                                            : xcb_poll_for_queued_event(c));
    };
    for (;;) {
        bool any = false;
        while (XReply<xcb_generic_event_t> event = next()) {
            if (!announced && onEvents) {
                announced = true;
                onEvents();
                if (!alive)
                    return true;
            }
            any = worked = true;
            handle(event.get(), marked);
            if (!alive)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                break;
        }
        if (!any && dirty_.empty() && !clientListDirty_ && !activeDirty_ && !desktopDirty_ && !screensDirty_)
            return worked;
        // Settling changes what passes keep: the current one ends first, even without a new event.
        if (!announced && onEvents) {
            announced = true;
            onEvents();
            if (!alive)
                return true;
        }
        worked = true;
        settle();
        if (!alive)
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            // The rest on a later turn, after the loop's other work and timers.
            if (onQueued)
                onQueued();
            return true;
        }
    }
}

bool X11EventConnection::holdWaiting() {
    xcb_connection_t* c = connection_->xcb();
    // Asked without reading, so a pass that finds nothing waiting costs no read.
    pollfd descriptor{fileDescriptor(), POLLIN, 0};
    bool readSocket = ::poll(&descriptor, 1, 0) > 0;
    while (xcb_generic_event_t* event =
               std::exchange(readSocket, false) ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c)) {
        mark(*event);
        held_.emplace_back(event);
    }
    return !held_.empty();
}

void X11EventConnection::requestsMade() {
    if (onQueued)
        onQueued();
}

void X11EventConnection::watchUnmap(xcb_window_t window) {
    // A client has one event mask per window: that of a window followed already holds the structure
    // events, and setting ours would take its other events away.
    if (known_.contains(window) || waiting_.contains(window) || ancestors_.contains(window))
        return;
    xcb_change_window_attributes(connection_->xcb(), window, XCB_CW_EVENT_MASK, &watchedEvents);
}

void X11EventConnection::noteTime(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7F) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        lastTime_ = reinterpret_cast<xcb_key_press_event_t*>(event)->time;
        break;
    case XCB_PROPERTY_NOTIFY:
        lastTime_ = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        break;
    default:
        break;
    }
}

void X11EventConnection::mark(const xcb_generic_event_t& event) {
    const int type = event.response_type & 0x7F;
    if (isScreenEvent(type)) {
        memory_.screensChanged();
        return;
    }
    switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.window == connection_->root()) {
            memory_.screensChanged();
            break;
        }
        // Front to back is the root's children's order: the root's copy of the event tells where a
        // child lies now.
        if (configure.event == connection_->root())
            memory_.childConfigured(configure.window, configure.above_sibling);
        for (xcb_window_t client : clientsOf(configure.window))
            memory_.changed(client, X11Fields::geometry);
        break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
        // Whether the client shows: its own map state or that of a window holding it. Both events start
        // with the same fields.
        for (xcb_window_t client : clientsOf(reinterpret_cast<const xcb_map_notify_event_t&>(event).window))
            memory_.changed(client, X11Fields::status);
        break;
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        // The window manager's own window: it ended.
        if (window == checkWindow_)
            memory_.rootChanged();
        memory_.destroyed(window);
        break;
    }
    case XCB_CREATE_NOTIFY: {
        const auto& create = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        // The server gave a freed id to a new window: what was held under it belonged to the old one.
        memory_.unfollow(create.window);
        if (create.parent == connection_->root())
            memory_.childCreated(create.window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        // A window left the root or joined it.
        if (reparent.event == connection_->root())
            memory_.childrenChanged();
        for (xcb_window_t client : clientsOf(reparent.window)) {
            memory_.changed(client, X11Fields::geometry | X11Fields::status);
            memory_.reparented(client);
        }
        break;
    }
    case XCB_CIRCULATE_NOTIFY:
        if (reinterpret_cast<const xcb_circulate_notify_event_t&>(event).event == connection_->root())
            memory_.childrenChanged();
        break;
    case XCB_PROPERTY_NOTIFY:
        markProperty(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        break;
    default:
        break;
    }
}

void X11EventConnection::markProperty(const xcb_property_notify_event_t& event) {
    auto& e = connection_->ewmh();
    const X11Atoms& a = connection_->atoms();
    const xcb_atom_t atom = event.atom;
    if (event.window == connection_->root()) {
        if (atom == e._NET_CLIENT_LIST || atom == e._NET_ACTIVE_WINDOW || atom == e._NET_CURRENT_DESKTOP ||
            atom == e._NET_SUPPORTING_WM_CHECK)
            memory_.rootChanged();
        // Managers show and hide whole desktops in ways of their own.
        if (atom == e._NET_CURRENT_DESKTOP)
            memory_.changedAll(X11Fields::status);
        return;
    }
    unsigned fields = 0;
    if (atom == e._NET_WM_NAME || atom == XCB_ATOM_WM_NAME)
        fields = X11Fields::title;
    else if (atom == e._NET_WM_STATE || atom == e._NET_WM_WINDOW_TYPE || atom == e._NET_WM_DESKTOP ||
             atom == a.windowOpacity)
        fields = X11Fields::status;
    else if (atom == e._NET_FRAME_EXTENTS)
        fields = X11Fields::geometry;
    else if (atom == e._NET_WM_PID || atom == XCB_ATOM_WM_CLIENT_MACHINE)
        fields = X11Fields::identity;
    else if (atom == XCB_ATOM_WM_TRANSIENT_FOR || atom == e._NET_WM_ALLOWED_ACTIONS ||
             atom == XCB_ATOM_WM_NORMAL_HINTS)
        fields = X11Fields::abilities;
    else if (atom == XCB_ATOM_WM_CLASS || atom == a.wmWindowRole)
        fields = X11Fields::naming;
    memory_.changed(event.window, fields);
}

bool X11EventConnection::isScreenEvent(int type) const {
    return connection_->hasRandR() &&
           (type == connection_->randrFirstEvent() + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
            type == connection_->randrFirstEvent() + XCB_RANDR_NOTIFY);
}

void X11EventConnection::handle(xcb_generic_event_t* event, bool marked) {
    if (!marked)
        mark(*event);
    noteTime(event);
    const int type = event->response_type & 0x7F;
    if (isScreenEvent(type)) {
        screensDirty_ = true;
        return;
    }
    switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
        auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (configure->window == connection_->root()) {
            screensDirty_ = true;
            break;
        }
        // The client's own event, or that of a window holding it (a move by the user configures only the
        // frame until the button is released).
        for (xcb_window_t client : clientsOf(configure->window))
            markDirty(client, X11Fields::geometry);
        break;
    }
    case XCB_DESTROY_NOTIFY:
        destroyed(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        break;
    case XCB_CREATE_NOTIFY:
        created(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
        break;
    case XCB_REPARENT_NOTIFY: {
        // The client or a window holding it moved into another: what holds the client changed.
        const auto clients = clientsOf(reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window);
        findAncestors(clients);
        for (xcb_window_t client : clients)
            markDirty(client, X11Fields::geometry | X11Fields::status);
        break;
    }
    case XCB_PROPERTY_NOTIFY:
        handleProperty(*reinterpret_cast<xcb_property_notify_event_t*>(event));
        break;
    case XCB_KEY_PRESS:
        if (onKeyPress)
            onKeyPress(*reinterpret_cast<xcb_key_press_event_t*>(event));
        break;
    case XCB_KEY_RELEASE:
        if (onKeyRelease)
            onKeyRelease(*reinterpret_cast<xcb_key_release_event_t*>(event));
        break;
    case XCB_FOCUS_OUT:
        if (onFocusOut)
            onFocusOut(*reinterpret_cast<xcb_focus_out_event_t*>(event), (event->response_type & 0x80) != 0);
        break;
    case XCB_MAPPING_NOTIFY:
        if (onMappingNotify)
            onMappingNotify(reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        break;
    case XCB_MAP_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        // The memory's mark is all.
        break;
    case XCB_UNMAP_NOTIFY:
        if (onUnmapped)
            onUnmapped(*reinterpret_cast<xcb_unmap_notify_event_t*>(event));
        break;
    default:
        if (onOtherEvent)
            onOtherEvent(*event);
        break;
    }
}

void X11EventConnection::destroyed(xcb_window_t window) {
    ancestors_.erase(window);
    waiting_.erase(window);
    auto it = known_.find(window);
    if (it == known_.end())
        return;
    // Reported now, not when the client list changes: the server hands a closed window's id to the next
    // client that connects, and a window of another process may already be listed under it by then.
    forget(it);
}

void X11EventConnection::created(xcb_window_t window) {
    // The server gave a freed id to a new window: what was held under it belonged to the old one. A
    // manager that is slow to drop the old window may list the id throughout, so the list is read again
    // when it named the id while no window had it.
    if (vanished_.forget(window))
        clientListDirty_ = true;
    if (auto it = known_.find(window); it != known_.end()) {
        forget(it);
        clientListDirty_ = true;
    }
}

void X11EventConnection::forget(std::unordered_map<xcb_window_t, Known>::iterator known) {
    const xcb_window_t window = known->first;
    const auto pid = known->second.pid;
    if (known->second.reservesSpace)
        screensDirty_ = true;
    unlink(window, known->second);
    known_.erase(known);
    memory_.unfollow(window);
    if (dirtyFields_.erase(window))
        std::erase(dirty_, window);
    emit(X11ChangeKind::windowDestroyed, window, pid);
}

void X11EventConnection::handleProperty(const xcb_property_notify_event_t& event) {
    auto& e = connection_->ewmh();
    if (event.window == connection_->root()) {
        if (event.atom == e._NET_CLIENT_LIST)
            clientListDirty_ = true;
        else if (event.atom == e._NET_ACTIVE_WINDOW)
            activeDirty_ = true;
        else if (event.atom == e._NET_CURRENT_DESKTOP)
            desktopDirty_ = true;
        else if (event.atom == e._NET_WORKAREA || event.atom == e._NET_DESKTOP_GEOMETRY)
            screensDirty_ = true;
        return;
    }
    if (waiting_.contains(event.window) && event.atom == connection_->atoms().wmState) {
        waiting_.erase(event.window);
        adopt({event.window}, true);
        return;
    }
    if (!known_.contains(event.window))
        return;
    if (event.atom == e._NET_WM_NAME || event.atom == XCB_ATOM_WM_NAME)
        markDirty(event.window, X11Fields::title);
    else if (event.atom == e._NET_WM_STATE)
        markDirty(event.window, X11Fields::status);
    else if (event.atom == e._NET_FRAME_EXTENTS)
        markDirty(event.window, X11Fields::geometry);
    else if (event.atom == e._NET_WM_STRUT_PARTIAL || event.atom == e._NET_WM_STRUT) {
        screensDirty_ = true;
        known_[event.window].reservesSpace = true;
    }
}

void X11EventConnection::markDirty(xcb_window_t client, unsigned fields) {
    auto [it, added] = dirtyFields_.try_emplace(client, 0u);
    it->second |= fields;
    if (added)
        dirty_.push_back(client);
}

void X11EventConnection::settle() {
    WeakGuard alive = alive_.weak();
    if (clientListDirty_) {
        clientListDirty_ = false;
        refreshClientList();
        if (!alive)
            return;
    }
    if (!dirty_.empty()) {
        refreshDirty();
        if (!alive)
            return;
    }
    if (activeDirty_) {
        activeDirty_ = false;
        refreshActive();
        if (!alive)
            return;
    }
    if (desktopDirty_) {
        desktopDirty_ = false;
        // The manager writes it when it switches; a switch there and back within one read is one change.
        emit(X11ChangeKind::currentDesktopChanged, connection_->root(), std::nullopt);
        if (!alive)
            return;
    }
    if (screensDirty_) {
        screensDirty_ = false;
        if (onScreensChanged)
            onScreensChanged();
    }
}

void X11EventConnection::refreshClientList() {
    X11RootState root = readRootState(*connection_, checkWindow_);
    std::unordered_set<xcb_window_t> now(root.clients.begin(), root.clients.end());
    vanished_.keepOnly(now);
    std::erase_if(waiting_, [&](xcb_window_t w) { return !now.contains(w); });
    std::vector<xcb_window_t> gone;
    for (const auto& [window, known] : known_)
        if (!now.contains(window))
            gone.push_back(window);
    std::vector<xcb_window_t> added;
    for (xcb_window_t window : root.clients)
        if (!known_.contains(window) && !waiting_.contains(window) && !vanished_.contains(window))
            added.push_back(window);
    WeakGuard alive = alive_.weak();
    for (xcb_window_t window : gone) {
        if (const auto it = known_.find(window); it != known_.end())
            forget(it);
        if (!alive)
            return;
    }
    adopt(added, true);
}

void X11EventConnection::adopt(const std::vector<xcb_window_t>& windows, bool report) {
    if (windows.empty())
        return;
    // Anyone may list any id: first one cheap question each, and only a window the manager marked as
    // its client's top level is followed and read whole.
    auto marks = readWindows(*connection_, windows, X11Fields::topLevel);
    std::vector<xcb_window_t> clients;
    std::vector<xcb_window_t> unmarked;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!marks[i]) {
            vanished_.note(windows[i]);
            continue;
        }
        if (marks[i]->overrideRedirect)
            continue;
        // Listen first, then read: a change between the two is then either in the read or in an event.
        xcb_change_window_attributes(connection_->xcb(), windows[i], XCB_CW_EVENT_MASK, &clientEvents);
        if (marks[i]->hasWMState)
            clients.push_back(windows[i]);
        else
            unmarked.push_back(windows[i]);
    }
    // The first question was asked before listening: a mark set in between is in neither the answer
    // nor an event, so an unmarked window is asked once more now that its events are selected.
    if (!unmarked.empty()) {
        auto again = readWindows(*connection_, unmarked, X11Fields::topLevel);
        for (std::size_t i = 0; i < unmarked.size(); ++i) {
            if (!again[i])
                vanished_.note(unmarked[i]);
            else if (again[i]->hasWMState)
                clients.push_back(unmarked[i]);
            else
                waiting_.insert(unmarked[i]);
        }
    }
    // The windows that hold each client are followed before it is read, like the client itself.
    auto ancestors = readAncestors(*connection_, clients);
    for (const auto& chain : ancestors)
        if (chain)
            selectAncestors(*chain);
    constexpr unsigned adoptFields =
        X11Fields::geometry | X11Fields::identity | X11Fields::title | X11Fields::status;
    // Asked together with the rest: whether each reserves space.
    xcb_connection_t* c = connection_->xcb();
    auto& e = connection_->ewmh();
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> struts;
    for (xcb_window_t w : clients)
        struts.emplace_back(requestProperty(c, w, e._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 4),
                            requestProperty(c, w, e._NET_WM_STRUT, XCB_ATOM_CARDINAL, 4));
    auto infos = readWindows(*connection_, clients, adoptFields);
    std::unordered_set<xcb_window_t> strutted;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const auto reserves = [&](xcb_get_property_cookie_t cookie) {
            const auto values = cardinals(propertyReply(c, cookie).get());
            return std::ranges::any_of(values, [](std::uint32_t v) { return v != 0; });
        };
        // Both replies are taken, so none is left behind.
        const bool partial = reserves(struts[i].first);
        const bool plain = reserves(struts[i].second);
        if (partial || plain)
            strutted.insert(clients[i]);
    }
    std::vector<xcb_window_t> adopted;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const auto& info = infos[i];
        if (!info)
            continue;
        // Read after its events were selected: every later change is reported.
        memory_.follow(*info, adoptFields);
        Known& known = known_[info->window];
        known.pid = info->pid;
        known.frame = info->frame();
        known.title = info->title;
        known.hidden = info->state.hidden;
        known.reservesSpace = info->type == X11WindowType::dock || strutted.contains(info->window);
        if (known.reservesSpace && report)
            screensDirty_ = true;
        // A holder that went while it was asked about: the client's own reparenting is reported.
        link(info->window, known, ancestors[i] ? std::move(*ancestors[i]) : std::vector<xcb_window_t>{});
        adopted.push_back(info->window);
    }
    if (!report)
        return;
    WeakGuard alive = alive_.weak();
    for (xcb_window_t window : adopted) {
        auto it = known_.find(window);
        if (it == known_.end())
            continue;
        emit(X11ChangeKind::windowCreated, window, it->second.pid);
        if (!alive)
            return;
    }
}

void X11EventConnection::findAncestors(const std::vector<xcb_window_t>& clients) {
    if (clients.empty())
        return;
    auto ancestors = readAncestors(*connection_, clients);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto known = known_.find(clients[i]);
        // A client that went meanwhile is reported by its own events.
        if (!ancestors[i] || known == known_.end())
            continue;
        selectAncestors(*ancestors[i]);
        link(clients[i], known->second, std::move(*ancestors[i]));
    }
}

void X11EventConnection::selectAncestors(const std::vector<xcb_window_t>& ancestors) {
    // The frame is the root's child: the root's events report it.
    for (std::size_t i = 0; i + 1 < ancestors.size(); ++i)
        if (!known_.contains(ancestors[i]))
            xcb_change_window_attributes(connection_->xcb(), ancestors[i], XCB_CW_EVENT_MASK,
                                         &ancestorEvents);
}

void X11EventConnection::link(xcb_window_t client, Known& known, std::vector<xcb_window_t> ancestors) {
    unlink(client, known);
    known.ancestors = std::move(ancestors);
    for (xcb_window_t ancestor : known.ancestors)
        ancestors_[ancestor].push_back(client);
}

void X11EventConnection::unlink(xcb_window_t client, const Known& known) {
    // Only this client: a window that went may have given its id to one holding another client.
    for (xcb_window_t ancestor : known.ancestors) {
        auto it = ancestors_.find(ancestor);
        if (it == ancestors_.end())
            continue;
        std::erase(it->second, client);
        if (it->second.empty())
            ancestors_.erase(it);
    }
}

std::vector<xcb_window_t> X11EventConnection::clientsOf(xcb_window_t window) const {
    if (known_.contains(window))
        return {window};
    auto it = ancestors_.find(window);
    return it == ancestors_.end() ? std::vector<xcb_window_t>{} : it->second;
}

void X11EventConnection::refreshDirty() {
    // What changes are reported of, read again only where an event may have changed it or nothing was
    // read yet; the rest is what the memory holds.
    constexpr unsigned reported = X11Fields::geometry | X11Fields::title | X11Fields::status;
    std::vector<X11WindowRead> reads;
    for (xcb_window_t w : dirty_) {
        if (!known_.contains(w))
            continue;
        unsigned missing = X11Fields::all;
        memory_.window(w, missing);
        reads.push_back(X11WindowRead{w, (dirtyFields_[w] | missing) & reported});
    }
    dirty_.clear();
    dirtyFields_.clear();
    auto infos = readWindows(*connection_, reads);
    WeakGuard alive = alive_.weak();
    for (std::size_t i = 0; i < reads.size(); ++i) {
        // A window that vanished is reported by the client list, not here.
        if (!infos[i])
            continue;
        const xcb_window_t w = reads[i].window;
        memory_.learnt(*infos[i], reads[i].fields);
        unsigned missing = 0;
        const X11WindowInfo* info = memory_.window(w, missing);
        if (!info || known_.find(w) == known_.end())
            continue;
        if (onWindowRead) {
            // A copy: the callback may change what the memory holds.
            const X11WindowInfo read = *info;
            onWindowRead(read);
            if (!alive)
                return;
            info = memory_.window(w, missing);
            if (!info || known_.find(w) == known_.end())
                continue;
        }
        auto it = known_.find(w);
        Known before = it->second;
        Known& after = it->second;
        after.frame = info->frame();
        after.title = info->title;
        after.hidden = info->state.hidden;
        std::vector<X11ChangeKind> changes;
        if (after.frame.origin != before.frame.origin)
            changes.push_back(X11ChangeKind::moved);
        if (after.frame.size != before.frame.size)
            changes.push_back(X11ChangeKind::resized);
        if (after.title != before.title)
            changes.push_back(X11ChangeKind::titleChanged);
        if (after.hidden != before.hidden)
            changes.push_back(after.hidden ? X11ChangeKind::miniaturized : X11ChangeKind::deminiaturized);
        for (X11ChangeKind kind : changes) {
            emit(kind, w, before.pid);
            if (!alive)
                return;
        }
    }
}

void X11EventConnection::refreshActive() {
    xcb_connection_t* c = connection_->xcb();
    auto active = firstCardinal(propertyReply(c, requestProperty(c, connection_->root(),
                                                                 connection_->ewmh()._NET_ACTIVE_WINDOW,
                                                                 XCB_ATOM_WINDOW, 1))
                                    .get())
                      .value_or(XCB_NONE);
    // Managers pass through "none" between two windows, sometimes even when focus stays where it was:
    // only another window is a change.
    if (active == XCB_NONE || active == active_)
        return;
    active_ = active;
    std::optional<std::int32_t> pid;
    if (auto it = known_.find(active); it != known_.end())
        pid = it->second.pid;
    emit(X11ChangeKind::activeWindowChanged, active, pid);
}

void X11EventConnection::emit(X11ChangeKind kind, xcb_window_t window, std::optional<std::int32_t> pid) {
    if (onChange)
        onChange(X11Change{kind, window, pid});
}

} // namespace quillmar
