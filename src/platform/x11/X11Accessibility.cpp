/*
 * Answers accessibility calls by reading window state from the desktop's current pass and by
 * sending changes as requests. Calls resolve their element first; most window reads then go
 * through read, which flushes the placement waiting for that window and forgets a window that is
 * gone. Position and size writes go to the placement helper, while activation, minimizing and
 * raising are requested directly. After a direct request the pass is ended or the window marked as
 * changed, so that later reads do not answer from old state. Coordinates are relative to the
 * primary monitor outside and to the root window inside.
 */
#include "platform/x11/X11Accessibility.hpp"

#include "platform/AXNames.hpp"
#include "platform/x11/X11AXObserver.hpp"
#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"

#include <algorithm>

namespace quillmar {

namespace {

using Kind = X11Desktop::Target::Kind;

// Docks and desktop backgrounds are part of the desktop, not an application's windows.
bool applicationWindow(const X11WindowInfo& info) {
    return info.type != X11WindowType::dock && info.type != X11WindowType::desktop;
}

std::string subroleOf(const X11WindowInfo& info) {
    switch (info.type) {
    case X11WindowType::normal:
        // The type alone does not decide: a normal window that is transient for another one, or
        // modal, is presented as a dialog.
        if (info.transientFor != XCB_NONE || info.state.modal)
            return "AXDialog";
        return std::string(AXName::standardWindow);
    case X11WindowType::dialog:
        return "AXDialog";
    case X11WindowType::utility:
    case X11WindowType::toolbar:
        return "AXFloatingWindow";
    default:
        return "AXUnknown";
    }
}

} // namespace

X11Accessibility::X11Accessibility(X11Desktop& desktop) : desktop_(desktop), placement_(desktop) {}

X11Accessibility::~X11Accessibility() = default;

AXError X11Accessibility::setMessagingTimeout(AXElement systemWide, float seconds) {
    // Written as a negation so that NaN is refused along with negative values, since NaN >= 0 is
    // false.
    if (systemWide != desktop_.systemWideElement() || !(seconds >= 0))
        return AXError::illegalArgument;
    return AXError::success;
}

const X11WindowInfo* X11Accessibility::read(X11Pass& pass, xcb_window_t window, bool freshFrame) {
    // What was written to it this turn goes out before anything is read of it or asked of it.
    placement_.flush(window);
    const X11WindowInfo* info = pass.window(window, freshFrame);
    if (!info)
        desktop_.forgetWindow(window);
    return info;
}

std::vector<const X11WindowInfo*> X11Accessibility::windowsOf(X11Pass& pass, std::int32_t pid) {
    const X11RootState& root = pass.root();
    // Callers cannot tell this empty result from an application without windows: the windows
    // attribute succeeds with an empty list and frontmost reads false.
    if (!root.managerRunning) {
        desktop_.noteManagerMissing();
        return {};
    }
    std::vector<const X11WindowInfo*> out;
    // The filter keeps the order of clientsOf, on which the searches for the front-most window
    // rely.
    for (const X11WindowInfo* info : pass.clientsOf(pid))
        if (applicationWindow(*info) && onDesktop(info->desktop, root.currentDesktop))
            out.push_back(info);
    return out;
}

AXError X11Accessibility::copyAttributeValue(AXElement element, std::string_view attribute, AXValue& value) {
    // Cleared first, so that a failure leaves an empty value and not whatever the caller had in
    // it.
    value = std::monostate{};
    auto target = desktop_.resolve(element);
    switch (target.kind) {
    case Kind::application:
        return applicationAttribute(desktop_.pass(), target.pid, attribute, value);
    case Kind::window:
        return windowAttribute(desktop_.pass(), target.window, attribute, value);
    case Kind::systemWide:
        return AXError::attributeUnsupported;
    case Kind::none:
        break;
    }
    return AXError::invalidUIElement;
}

AXError X11Accessibility::applicationAttribute(X11Pass& pass, std::int32_t pid, std::string_view attribute,
                                               AXValue& value) {
    // Answered without reading a window, so an application that has none still has a role.
    if (attribute == AXName::role) {
        value = std::string(AXName::applicationRole);
        return AXError::success;
    }
    if (attribute == AXName::windows) {
        std::vector<AXElement> elements;
        for (const X11WindowInfo* info : windowsOf(pass, pid))
            elements.push_back(desktop_.windowElement(info->window));
        value = std::move(elements);
        return AXError::success;
    }
    if (attribute == AXName::focusedWindow || attribute == AXName::mainWindow ||
        attribute == AXName::frontmost) {
        const xcb_window_t active = pass.root().active;
        auto windows = windowsOf(pass, pid);
        // The search covers only what windowsOf returns, so an active dock or desktop background
        // does not make its application frontmost.
        const bool ownsActive = std::any_of(windows.begin(), windows.end(),
                                            [&](const X11WindowInfo* w) { return w->window == active; });
        if (attribute == AXName::frontmost) {
            value = ownsActive;
            return AXError::success;
        }
        // X knows one active window for the whole desktop; another application's focused window is its
        // front-most visible one.
        if (ownsActive) {
            value = desktop_.windowElement(active);
            return AXError::success;
        }
        // The list runs front to back, so the first window that is not hidden is the front-most
        // one. If all are minimized, the loop falls through to noValue.
        for (const X11WindowInfo* w : windows)
            if (!w->state.hidden) {
                value = desktop_.windowElement(w->window);
                return AXError::success;
            }
        return AXError::noValue;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::windowAttribute(X11Pass& pass, xcb_window_t window, std::string_view attribute,
                                          AXValue& value) {
    // Only position and size ask for a fresh frame; the other attributes take what the pass
    // already holds. An unsupported name is refused after the read, so a window that is gone
    // reports invalidUIElement whatever the name.
    const bool frame = attribute == AXName::position || attribute == AXName::size;
    const X11WindowInfo* info = read(pass, window, frame);
    if (!info)
        return AXError::invalidUIElement;
    if (attribute == AXName::size) {
        value = info->frame().size;
    } else if (attribute == AXName::position) {
        // Frames are held in root coordinates. With the primary monitor's origin at (1920, 0), a
        // frame at (2000, 50) is reported as (80, 50).
        const Point origin = pass.primaryOrigin();
        const Rect f = info->frame();
        value = Point{f.origin.x - origin.x, f.origin.y - origin.y};
    } else if (attribute == AXName::role) {
        value = std::string(AXName::windowRole);
    } else if (attribute == AXName::subrole) {
        value = subroleOf(*info);
    } else if (attribute == AXName::title) {
        // An absent title gives noValue, while one that is present but empty is returned as it is.
        // The identifier below treats empty as absent.
        if (!info->title)
            return AXError::noValue;
        value = *info->title;
    } else if (attribute == AXName::identifier) {
        if (info->role.empty())
            return AXError::noValue;
        value = info->role;
    } else if (attribute == AXName::minimized) {
        value = info->state.hidden;
    } else if (attribute == AXName::fullScreen) {
        value = info->state.fullscreen;
    } else if (attribute == AXName::main) {
        value = pass.root().active == window;
    } else if (attribute == AXName::window) {
        value = desktop_.windowElement(window);
    } else if (attribute == AXName::parent) {
        if (!info->pid)
            return AXError::noValue;
        value = desktop_.applicationElement(*info->pid);
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

AXError X11Accessibility::isAttributeSettable(AXElement element, std::string_view attribute, bool& settable) {
    settable = false;
    auto target = desktop_.resolve(element);
    if (target.kind == Kind::application) {
        // These are the two names setApplicationAttribute handles. Any other name succeeds as not
        // settable, whereas for a window an unlisted name is an error.
        settable = attribute == AXName::frontmost || attribute == AXName::focusedWindow;
        return AXError::success;
    }
    if (target.kind != Kind::window)
        return AXError::invalidUIElement;
    const X11WindowInfo* info = read(desktop_.pass(), target.window);
    if (!info)
        return AXError::invalidUIElement;
    if (attribute == AXName::position) {
        // A manager that publishes no allowed actions allows them all.
        settable = !info->allowedActions || info->allowedActions->move;
    } else if (attribute == AXName::size) {
        settable = sizeSettable(resizeAbility(*info));
    } else if (attribute == AXName::minimized) {
        settable = true;
    } else if (attribute == AXName::main) {
        // No counterpart: the active window is the desktop's, not the application's.
        settable = false;
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

AXError X11Accessibility::setApplicationAttribute(X11Pass& pass, std::int32_t pid, std::string_view attribute,
                                                  const AXValue& value) {
    std::optional<xcb_window_t> window;
    if (attribute == AXName::frontmost) {
        // Only true is accepted: an application can be brought forward but not sent back, so false
        // and a value of another type are both illegal.
        if (valueAs<bool>(value) != true)
            return AXError::illegalArgument;
        auto windows = windowsOf(pass, pid);
        // Hidden windows are passed over, so an application whose windows are all minimized or on
        // other desktops gives cannotComplete and no request is sent.
        auto visible = std::find_if(windows.begin(), windows.end(),
                                    [](const X11WindowInfo* w) { return !w->state.hidden; });
        if (visible == windows.end())
            return AXError::cannotComplete;
        window = (*visible)->window;
    } else if (attribute == AXName::focusedWindow) {
        auto chosen = valueAs<AXElement>(value);
        if (!chosen || desktop_.resolve(*chosen).kind != Kind::window)
            return AXError::illegalArgument;
        window = desktop_.resolve(*chosen).window;
    } else {
        return AXError::attributeUnsupported;
    }
    const X11WindowInfo* info = read(pass, *window);
    if (!info)
        return AXError::invalidUIElement;
    const X11RootState& root = pass.root();
    // Filled only when the window is not on the current desktop, so that activation can name the
    // desktop it lies on. The frontmost branch picks from the current desktop, so this matters for
    // focusedWindow.
    std::optional<std::uint32_t> desktop;
    if (!onDesktop(info->desktop, root.currentDesktop))
        desktop = info->desktop;
    requestActivate(desktop_.requests(), *window, root.active, desktop, desktop_.eventTime());
    return AXError::success;
}

AXError X11Accessibility::setAttributeValue(AXElement element, std::string_view attribute,
                                            const AXValue& value) {
    auto target = desktop_.resolve(element);
    if (target.kind == Kind::application) {
        // The result is held back so that the pass ends before returning, on failure as well as on
        // success.
        const AXError error = setApplicationAttribute(desktop_.pass(), target.pid, attribute, value);
        // Focus and stacking change all over the desktop.
        desktop_.endPass();
        return error;
    }
    if (target.kind != Kind::window)
        return AXError::invalidUIElement;
    X11Pass& pass = desktop_.pass();
    if (attribute == AXName::position) {
        auto point = valueAs<Point>(value);
        if (!point)
            return AXError::illegalArgument;
        // The reverse of the shift made when position is read: with the primary origin at (1920,
        // 0), a request for (80, 50) becomes the root corner (2000, 50).
        const Point origin = pass.primaryOrigin();
        const Point corner{point->x + origin.x, point->y + origin.y};
        // The empty last argument leaves the size out of this write; a size write below leaves out
        // the corner instead.
        return placement_.place(pass, target.window, corner, std::nullopt) ? AXError::success
                                                                           : AXError::invalidUIElement;
    }
    if (attribute == AXName::size) {
        auto size = valueAs<Size>(value);
        if (!size)
            return AXError::illegalArgument;
        return placement_.place(pass, target.window, std::nullopt, *size) ? AXError::success
                                                                          : AXError::invalidUIElement;
    }
    if (attribute == AXName::minimized) {
        auto minimized = valueAs<bool>(value);
        if (!minimized)
            return AXError::illegalArgument;
        // The information itself is not used. The read sends any placement still waiting, so that
        // it goes out ahead of the request, and it finds out whether the window is gone.
        if (!read(pass, target.window))
            return AXError::invalidUIElement;
        if (*minimized)
            requestMinimize(desktop_.requests(), target.window);
        else
            requestUnminimize(desktop_.requests(), target.window);
        // Without this, a later read in the same pass could report the minimized state from before
        // the request. One window is affected, so the rest of the pass stays usable.
        pass.windowChanged(target.window);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::performAction(AXElement element, std::string_view action) {
    auto target = desktop_.resolve(element);
    if (target.kind != Kind::window)
        return AXError::invalidUIElement;
    if (action != AXName::raise)
        return AXError::actionUnsupported;
    // As with minimizing, this read puts a waiting placement ahead of the request and catches a
    // window that is gone.
    if (!read(desktop_.pass(), target.window))
        return AXError::invalidUIElement;
    requestRaise(desktop_.requests(), target.window);
    // The stacking changes.
    desktop_.endPass();
    return AXError::success;
}

AXError X11Accessibility::pid(AXElement element, std::int32_t& pid) {
    auto target = desktop_.resolve(element);
    if (target.kind == Kind::application) {
        pid = target.pid;
        return AXError::success;
    }
    if (target.kind != Kind::window)
        return AXError::invalidUIElement;
    const X11WindowInfo* info = read(desktop_.pass(), target.window);
    if (!info)
        return AXError::invalidUIElement;
    // Tells a live window without a known pid apart from one that is gone, which gives
    // invalidUIElement. The caller's pid is left untouched in both cases.
    if (!info->pid)
        return AXError::failure;
    pid = *info->pid;
    return AXError::success;
}

AXError X11Accessibility::changeCount(AXElement element, std::uint64_t& count) {
    count = 0;
    auto target = desktop_.resolve(element);
    if (target.kind == Kind::none)
        return AXError::invalidUIElement;
    if (target.kind != Kind::window)
        return AXError::attributeUnsupported;
    // A write of this turn goes out first, and counts as a change.
    placement_.flush(target.window);
    // Taking the pass marks what events waiting unread may have changed.
    const auto counted = desktop_.pass().changeCount(target.window);
    // A missing count is reported as unsupported, not as a successful 0, which a caller could take
    // for a real count.
    if (!counted)
        return AXError::attributeUnsupported;
    count = *counted;
    return AXError::success;
}

AXError X11Accessibility::sizeConstraints(AXElement element, AXSizeConstraints& constraints) {
    constraints = {};
    auto target = desktop_.resolve(element);
    if (target.kind == Kind::none)
        return AXError::invalidUIElement;
    if (target.kind != Kind::window)
        return AXError::attributeUnsupported;
    // The extents as they are now: a maximized frame has thinner borders.
    const X11WindowInfo* info = read(desktop_.pass(), target.window, true);
    if (!info)
        return AXError::invalidUIElement;
    // The hints limit the client area while callers deal in outer frames, so the extents go in
    // with them.
    const auto found = frameConstraints(info->sizeHints, info->extents);
    if (!found)
        return AXError::noValue;
    constraints = *found;
    return AXError::success;
}

AXError X11Accessibility::refreshFrame(AXElement element) {
    auto target = desktop_.resolve(element);
    // An application or the system-wide element has no frame to refresh and succeeds without any
    // work; only an element that resolves to nothing is an error.
    if (target.kind != Kind::window)
        return target.kind == Kind::none ? AXError::invalidUIElement : AXError::success;
    // Flushed first, or the frame read next could predate a placement still waiting to be sent.
    placement_.flush(target.window);
    // Read into the current pass, which answers the reads that follow.
    if (!desktop_.pass().windowWithFreshFrame(target.window)) {
        desktop_.forgetWindow(target.window);
        return AXError::invalidUIElement;
    }
    return AXError::success;
}

AXError X11Accessibility::elementAtPosition(AXElement systemWide, float px, float py, AXElement& element) {
    element = AXElement();
    if (systemWide != desktop_.systemWideElement())
        return AXError::illegalArgument;
    // Flushes every window and not just one, because which window lies under the point is not
    // known yet.
    placement_.flush();
    X11Pass& pass = desktop_.pass();
    const X11RootState& root = pass.root();
    const Point origin = pass.primaryOrigin();
    // The point arrives relative to the primary monitor, so it is moved into root coordinates
    // once, before being compared with the frames.
    const Point point{px + origin.x, py + origin.y};
    if (!root.managerRunning) {
        desktop_.noteManagerMissing();
        return AXError::noValue;
    }
    // The first match wins, so the clients have to come front to back for the window on top to be
    // found.
    for (const X11WindowInfo* client : pass.clients()) {
        // Read again with a fresh frame, since an older one could match a window that has moved
        // away. A client that has gone meanwhile is passed over and the search goes on.
        const X11WindowInfo* info = pass.window(client->window, true);
        if (!info || !info->viewable || info->state.hidden || !onDesktop(info->desktop, root.currentDesktop))
            continue;
        if (info->frame().contains(point)) {
            // The desktop background has no owner to hand the point to.
            if (info->type == X11WindowType::desktop)
                return AXError::noValue;
            // Docks get this far as well: a point over one yields its element, although windowsOf
            // leaves docks out of an application's windows.
            element = desktop_.windowElement(info->window);
            return AXError::success;
        }
    }
    return AXError::noValue;
}

std::unique_ptr<AXObserver>
X11Accessibility::createObserver(std::int32_t pid, AXNotificationCallback callback, AXError& error) {
    // Zero and negative numbers do not name a single process, so they are refused before a
    // listener is added to the desktop.
    if (pid <= 0) {
        error = AXError::illegalArgument;
        return nullptr;
    }
    error = AXError::success;
    // The observer starts detached, so nothing reaches the callback until attach is called. It
    // keeps a reference to the desktop, which must outlive it.
    return std::make_unique<X11AXObserver>(desktop_, pid, std::move(callback));
}

} // namespace quillmar
