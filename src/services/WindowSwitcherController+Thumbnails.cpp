// Window images replacing the icons of the open switcher's tiles as they arrive.

#include "services/WindowSwitcherController.hpp"

#include "services/StackPreviewCapture.hpp"
#include "services/SwitcherEntries.hpp"

#include <utility>

namespace quillmar {

void WindowSwitcherController::startCaptures(const std::vector<WindowServer::VisibleWindow>& visible) {
    // All at once, each applied as it comes: the panel does not wait for the slowest window.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (const auto windowID = SwitcherEntries::thumbnailWindow(entries_[i], visible))
            captureTasks_.emplace_back(
                spawn(platform_.loop, captureThumbnail(guard_.weak(), this, static_cast<int>(i), *windowID)));
    }
}

Task<void> WindowSwitcherController::captureThumbnail(WeakGuard alive, WindowSwitcherController* self,
                                                      int index, std::uint32_t windowID) {
    if (!alive)
        co_return;
    const auto image =
        co_await StackPreview::capture(self->platform_.capture, windowID, StackPreview::captureWidth);
    // A capture that outlived its opening, or its switcher, is dropped.
    if (isCancelled() || !alive || !image)
        co_return;
    self->thumbnailArrived(index, *image);
}

void WindowSwitcherController::thumbnailArrived(int index, const WindowImage& image) {
    if (!open_ || index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return;
    view_.setThumbnail(index, image);
}

} // namespace quillmar
