/*
 * Builds each interactive feature from one stored platform bundle, handing it only the interfaces
 * it needs, the coordinator it serves and the panel it draws in. The features made share the same
 * event loop, screens and window list, because each is given the bundle's own. Nothing made is
 * kept here: the caller becomes the sole owner, and a second call makes a second, separate
 * feature.
 */
#include "services/PlatformFeatures.hpp"

#include "services/DragToSnap.hpp"
#include "services/StackHover.hpp"
#include "services/WindowSwitcherController.hpp"

#include <cassert>

namespace quillmar {

PlatformFeatures::PlatformFeatures(Platform platform, FeaturePanels panels, const Localizer& localizer)
    : platform_(platform), panels_(panels), localizer_(localizer) {
    // The make methods dereference pointer members such as `eventMonitors` and `pointer` without a
    // test of their own, so completeness is a precondition of the whole object.
    assert(platform.complete() && "the features need every platform interface");
}

std::unique_ptr<DragMonitor> PlatformFeatures::makeDragMonitor(DragSnapPort& coordinator) {
    return std::make_unique<DragToSnap>(coordinator, DragPorts{platform_.loop, *platform_.eventMonitors,
                                                               *platform_.pointer, platform_.screens,
                                                               platform_.windowList, panels_.overlay});
}

std::unique_ptr<StackHoverMonitor> PlatformFeatures::makeStackHoverMonitor(StackHoverPort& coordinator) {
    return std::make_unique<StackHover>(
        coordinator,
        StackHoverPlatform{platform_.loop, *platform_.eventMonitors, *platform_.pointer, platform_.screens,
                           platform_.windowList, platform_.workspace, *platform_.capture},
        panels_.preview);
}

std::unique_ptr<WindowSwitcher> PlatformFeatures::makeWindowSwitcher(SwitcherPort& coordinator) {
    return std::make_unique<WindowSwitcherController>(
        coordinator,
        SwitcherPlatform{platform_.loop, platform_.windowList, platform_.screens, *platform_.pointer,
                         *platform_.capture, *platform_.eventMonitors, *platform_.keyboardGrab,
                         *platform_.icons, platform_.workspace, *platform_.applications},
        panels_.switcher, localizer_);
}

} // namespace quillmar
