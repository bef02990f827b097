#include "platform/x11/X11Accessibility.hpp"

#include "platform/AXNames.hpp"
#include "platform/x11/X11AXObserver.hpp"
#include "platform/x11/X11Monitors.hpp"
#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"

#include <algorithm>

namespace quillmar {

namespace {

using Kind = X11Desktop::Target::Kind;

// What a discovery reads about every client and keeps for a moment: everything but the frame.
constexpr unsigned recentFields = X11Fields::all & ~X11Fields::geometry;

// Docks and desktop backgrounds are part of the desktop, not an application's windows.
bool applicationWindow(const X11WindowInfo& info) {
    return info.type != X11WindowType::dock && info.type != X11WindowType::desktop;
}

std::string subroleOf(const X11WindowInfo& info) {
    switch (info.type) {
    case X11WindowType::normal:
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

X11Accessibility::X11Accessibility(X11Desktop& desktop) : desktop_(desktop) {
    listener_ = desktop_.addChangeListener([this](const X11Change& change) { recent_.erase(change.window); });
}

X11Accessibility::~X11Accessibility() {
    desktop_.removeChangeListener(listener_);
}

std::optional<X11WindowInfo> X11Accessibility::recent(xcb_window_t window) const {
    if (std::chrono::steady_clock::now() - recentTaken_ > recentLifetime)
        return std::nullopt;
    auto it = recent_.find(window);
    if (it == recent_.end())
        return std::nullopt;
    return it->second;
}

AXError X11Accessibility::setMessagingTimeout(AXElement systemWide, float seconds) {
    if (systemWide != desktop_.systemWideElement() || !(seconds >= 0))
        return AXError::illegalArgument;
    return AXError::success;
}

std::optional<X11WindowInfo> X11Accessibility::read(xcb_window_t window, unsigned fields) {
    if (!(fields & X11Fields::geometry))
        if (auto known = recent(window))
            return known;
    return readFresh(window, fields);
}

std::optional<X11WindowInfo> X11Accessibility::readFresh(xcb_window_t window, unsigned fields) {
    auto info = readWindow(desktop_.requests(), window, fields);
    if (!info)
        desktop_.forgetWindow(window);
    return info;
}

std::vector<X11WindowInfo> X11Accessibility::windowsOf(std::int32_t pid, const X11RootState& root) {
    X11Connection& x = desktop_.requests();
    if (!root.managerRunning) {
        desktop_.noteManagerMissing();
        return {};
    }
    std::vector<xcb_window_t> frontToBack(root.stacking.rbegin(), root.stacking.rend());
    // Clients the manager lists but has not stacked yet still belong to the application.
    for (xcb_window_t w : root.clients)
        if (std::find(frontToBack.begin(), frontToBack.end(), w) == frontToBack.end())
            frontToBack.push_back(w);
    // A discovery asks application after application: the clients read for the first serve the
    // others, and only clients new since then are read.
    const auto now = std::chrono::steady_clock::now();
    if (now - recentTaken_ > recentLifetime) {
        recent_.clear();
        recentTaken_ = now;
    }
    std::vector<xcb_window_t> unread;
    for (xcb_window_t w : frontToBack)
        if (!recent_.count(w))
            unread.push_back(w);
    for (auto& info : readWindows(x, unread, recentFields))
        if (info)
            recent_[info->window] = std::move(*info);
    std::vector<X11WindowInfo> out;
    for (xcb_window_t w : frontToBack) {
        auto it = recent_.find(w);
        if (it == recent_.end())
            continue;
        const X11WindowInfo& info = it->second;
        if (info.pid == pid && applicationWindow(info) && onDesktop(info.desktop, root.currentDesktop))
            out.push_back(info);
    }
    return out;
}

AXError X11Accessibility::copyAttributeValue(AXElement element, std::string_view attribute, AXValue& value) {
    value = std::monostate{};
    auto target = desktop_.resolve(element);
    switch (target.kind) {
    case Kind::application:
        return applicationAttribute(target.pid, attribute, value);
    case Kind::window:
        return windowAttribute(target.window, attribute, value);
    case Kind::systemWide:
        return AXError::attributeUnsupported;
    case Kind::none:
        break;
    }
    return AXError::invalidUIElement;
}

AXError X11Accessibility::applicationAttribute(std::int32_t pid, std::string_view attribute, AXValue& value) {
    if (attribute == AXName::role) {
        value = std::string(AXName::applicationRole);
        return AXError::success;
    }
    if (attribute == AXName::windows) {
        std::vector<AXElement> elements;
        for (const auto& info : windowsOf(pid, readRootState(desktop_.requests())))
            elements.push_back(desktop_.windowElement(info.window));
        value = std::move(elements);
        return AXError::success;
    }
    if (attribute == AXName::focusedWindow || attribute == AXName::mainWindow ||
        attribute == AXName::frontmost) {
        const X11RootState root = readRootState(desktop_.requests());
        const xcb_window_t active = root.active;
        auto windows = windowsOf(pid, root);
        const bool ownsActive = std::any_of(windows.begin(), windows.end(),
                                            [&](const X11WindowInfo& w) { return w.window == active; });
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
        for (const auto& w : windows)
            if (!w.state.hidden) {
                value = desktop_.windowElement(w.window);
                return AXError::success;
            }
        return AXError::noValue;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::windowAttribute(xcb_window_t window, std::string_view attribute, AXValue& value) {
    X11Connection& x = desktop_.requests();
    if (attribute == AXName::size) {
        // Asked right after the position, the size comes from the same read: one frame, read whole.
        if (lastFrame_ && lastFrame_->window == window &&
            std::chrono::steady_clock::now() - lastFrame_->taken < std::chrono::milliseconds(5)) {
            value = lastFrame_->frame.size;
            lastFrame_.reset();
            return AXError::success;
        }
        auto info = read(window, X11Fields::geometry);
        if (!info)
            return AXError::invalidUIElement;
        value = info->frame().size;
        return AXError::success;
    }
    if (attribute == AXName::position) {
        // The monitors travel with the frame's reads: one round trip.
        const PrimaryOriginRequest originRequest = requestPrimaryOrigin(x);
        auto info = read(window, X11Fields::geometry);
        const Point origin = primaryOriginReply(x, originRequest);
        if (!info)
            return AXError::invalidUIElement;
        const Rect frame = info->frame();
        lastFrame_ = LastFrame{window, frame, std::chrono::steady_clock::now()};
        value = Point{frame.origin.x - origin.x, frame.origin.y - origin.y};
        return AXError::success;
    }
    auto info = read(window, recentFields);
    if (!info)
        return AXError::invalidUIElement;
    if (attribute == AXName::role) {
        value = std::string(AXName::windowRole);
    } else if (attribute == AXName::subrole) {
        value = subroleOf(*info);
    } else if (attribute == AXName::title) {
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
        value = readRootState(x).active == window;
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
        settable = attribute == AXName::frontmost || attribute == AXName::focusedWindow;
        return AXError::success;
    }
    if (target.kind != Kind::window)
        return AXError::invalidUIElement;
    auto info = read(target.window, X11Fields::status | X11Fields::abilities);
    if (!info)
        return AXError::invalidUIElement;
    // A manager that publishes no allowed actions allows them all.
    const X11AllowedActions allowed = info->allowedActions.value_or(X11AllowedActions{true, true});
    if (attribute == AXName::position) {
        settable = allowed.move;
    } else if (attribute == AXName::size) {
        const auto& h = info->sizeHints;
        const bool fixed = h.minimum && h.maximum && *h.minimum == *h.maximum;
        settable = allowed.resize && !fixed;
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

AXError X11Accessibility::setAttributeValue(AXElement element, std::string_view attribute,
                                            const AXValue& value) {
    // A write may move the window: the next size is read anew.
    lastFrame_.reset();
    X11Connection& x = desktop_.requests();
    auto target = desktop_.resolve(element);
    if (target.kind == Kind::application) {
        const X11RootState root = readRootState(x);
        std::optional<xcb_window_t> window;
        if (attribute == AXName::frontmost) {
            if (valueAs<bool>(value) != true)
                return AXError::illegalArgument;
            auto windows = windowsOf(target.pid, root);
            auto visible = std::find_if(windows.begin(), windows.end(),
                                        [](const X11WindowInfo& w) { return !w.state.hidden; });
            if (visible == windows.end())
                return AXError::cannotComplete;
            window = visible->window;
        } else if (attribute == AXName::focusedWindow) {
            auto chosen = valueAs<AXElement>(value);
            if (!chosen || desktop_.resolve(*chosen).kind != Kind::window)
                return AXError::illegalArgument;
            window = desktop_.resolve(*chosen).window;
        } else {
            return AXError::attributeUnsupported;
        }
        auto info = readFresh(*window, X11Fields::status);
        if (!info)
            return AXError::invalidUIElement;
        std::optional<std::uint32_t> desktop;
        if (!onDesktop(info->desktop, root.currentDesktop))
            desktop = info->desktop;
        requestActivate(x, *window, root.active, desktop);
        return AXError::success;
    }
    if (target.kind != Kind::window)
        return AXError::invalidUIElement;
    recent_.erase(target.window);
    if (attribute == AXName::position) {
        auto point = valueAs<Point>(value);
        if (!point)
            return AXError::illegalArgument;
        const Point origin = primaryOrigin(x);
        return requestPlaceFrame(x, target.window, Point{point->x + origin.x, point->y + origin.y},
                                 std::nullopt)
                   ? AXError::success
                   : AXError::invalidUIElement;
    }
    if (attribute == AXName::size) {
        auto size = valueAs<Size>(value);
        if (!size)
            return AXError::illegalArgument;
        return requestPlaceFrame(x, target.window, std::nullopt, *size) ? AXError::success
                                                                        : AXError::invalidUIElement;
    }
    if (attribute == AXName::minimized) {
        auto minimized = valueAs<bool>(value);
        if (!minimized)
            return AXError::illegalArgument;
        if (!readFresh(target.window, X11Fields::status))
            return AXError::invalidUIElement;
        if (*minimized)
            requestMinimize(x, target.window);
        else
            requestUnminimize(x, target.window);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::performAction(AXElement element, std::string_view action) {
    lastFrame_.reset();
    auto target = desktop_.resolve(element);
    if (target.kind != Kind::window)
        return AXError::invalidUIElement;
    if (action != AXName::raise)
        return AXError::actionUnsupported;
    if (!readFresh(target.window, X11Fields::status))
        return AXError::invalidUIElement;
    requestRaise(desktop_.requests(), target.window);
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
    auto info = read(target.window, X11Fields::identity);
    if (!info)
        return AXError::invalidUIElement;
    if (!info->pid)
        return AXError::failure;
    pid = *info->pid;
    return AXError::success;
}

AXError X11Accessibility::elementAtPosition(AXElement systemWide, float px, float py, AXElement& element) {
    element = AXElement();
    if (systemWide != desktop_.systemWideElement())
        return AXError::illegalArgument;
    X11Connection& x = desktop_.requests();
    // The monitors travel with the root's reads: one round trip.
    const PrimaryOriginRequest originRequest = requestPrimaryOrigin(x);
    X11RootState root = readRootState(x);
    const Point origin = primaryOriginReply(x, originRequest);
    const Point point{px + origin.x, py + origin.y};
    if (!root.managerRunning) {
        desktop_.noteManagerMissing();
        return AXError::noValue;
    }
    std::vector<xcb_window_t> frontToBack(root.stacking.rbegin(), root.stacking.rend());
    for (auto& info : readWindows(x, frontToBack, X11Fields::geometry | X11Fields::status)) {
        if (!info || !info->viewable || info->state.hidden || !onDesktop(info->desktop, root.currentDesktop))
            continue;
        if (info->frame().contains(point)) {
            // The desktop background has no owner to hand the point to.
            if (info->type == X11WindowType::desktop)
                return AXError::noValue;
            element = desktop_.windowElement(info->window);
            return AXError::success;
        }
    }
    return AXError::noValue;
}

std::unique_ptr<AXObserver>
X11Accessibility::createObserver(std::int32_t pid, AXNotificationCallback callback, AXError& error) {
    if (pid <= 0) {
        error = AXError::illegalArgument;
        return nullptr;
    }
    error = AXError::success;
    return std::make_unique<X11AXObserver>(desktop_, pid, std::move(callback));
}

} // namespace quillmar
