#include "platform/x11/X11Screens.hpp"

#include "platform/x11/X11MonitorAreas.hpp"
#include "platform/x11/X11RootState.hpp"

namespace quillmar {

X11Screens::~X11Screens() {
    for (ScreenObserverToken token : observers_)
        desktop_.removeScreensListener(token);
}

std::vector<ScreenDescription> X11Screens::screens() {
    X11Connection& x = desktop_.requests();
    auto monitors = readMonitors(x);
    const Size root = rootSize(x);
    // Without monitors the whole root is the one screen. Its number is 0, which no monitor's name atom
    // is, so that it is listed rather than left out as a screen without a number.
    if (!monitors || monitors->empty())
        monitors = std::vector<X11Monitor>{
            X11Monitor{XCB_NONE, "screen", true, Rect(0, 0, root.width, root.height), {}}};
    // One reading of struts under every manager: a dock reserves the band its strut declares, along the
    // root's edge between the start and end it names, on whichever monitors that band crosses; where its
    // window is drawn does not count. Managers differ when a dock names another monitor than the one it
    // is drawn on (openbox maximizes within the declared band, icewm within the drawn monitor's edge, and
    // fluxbox leaves a dock's strut out); the band is what the dock asked for, and all that is read here.
    auto struts = readStruts(x, desktop_.pass().root().clients, root);
    const Rect primary = monitors->front().bounds;
    // Root coordinates (y down) to the screen space: origin at the primary's bottom-left, y up.
    auto flip = [&](const Rect& r) {
        return Rect(r.minX() - primary.minX(), primary.maxY() - r.maxY(), r.width(), r.height());
    };
    std::vector<ScreenDescription> out;
    for (const X11Monitor& m : *monitors) {
        ScreenDescription d;
        d.displayNumber = m.nameAtom;
        d.localizedName = m.name;
        d.frame = flip(m.bounds);
        d.visibleFrame = flip(usableArea(m.bounds, struts, root));
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<UUID> X11Screens::displayUUID(std::uint32_t displayNumber) {
    auto monitors = readMonitors(desktop_.requests());
    if (!monitors)
        return std::nullopt;
    for (const X11Monitor& m : *monitors)
        if (m.nameAtom == displayNumber)
            return monitorUUID(m);
    return std::nullopt;
}

ScreenObserverToken X11Screens::addParametersObserver(std::function<void()> changed) {
    const ScreenObserverToken token = desktop_.addScreensListener(std::move(changed));
    observers_.insert(token);
    return token;
}

void X11Screens::removeParametersObserver(ScreenObserverToken token) {
    if (observers_.erase(token))
        desktop_.removeScreensListener(token);
}

} // namespace quillmar
