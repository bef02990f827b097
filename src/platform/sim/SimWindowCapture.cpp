/*
 * Answers listings and captures from the desktop's state at the time of the call; only the
 * completion waits for the latency. A window that closes in between therefore does not change an
 * answer already under way. Requests are counted or recorded even when they fail. Watches are a
 * separate table of tokens and have no effect on captures.
 */
#include "platform/sim/SimWindowCapture.hpp"
#include "platform/sim/SimWindowList.hpp"

#include <utility>

namespace quillmar {

void SimWindowCapture::shareableWindows(
    std::function<void(std::optional<std::vector<ShareableWindow>>)> completion) {
    ++listings_;
    std::optional<std::vector<ShareableWindow>> list;
    // A failed listing answers no value, which differs from the empty list given when no window is
    // open.
    if (!listFails) {
        list.emplace();
        for (const AXElement window : desktop_.zOrder())
            if (!desktop_.isClosed(window))
                list->push_back({SimWindowList::windowNumber(window), desktop_.window(window).frame});
    }
    later([completion = std::move(completion), list = std::move(list)] { completion(list); });
}

void SimWindowCapture::capture(std::uint32_t number, PixelSize size,
                               std::function<void(std::optional<WindowImage>)> completion) {
    captures_.push_back({number, size});
    later([completion = std::move(completion), result = image(number, size)] { completion(result); });
}

std::optional<WindowImage> SimWindowCapture::image(std::uint32_t number, PixelSize size) {
    if (captureFails || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    for (const AXElement window : desktop_.zOrder()) {
        if (SimWindowList::windowNumber(window) != number || desktop_.isClosed(window))
            continue;
        const SimWindow& state = desktop_.window(window);
        const std::int32_t owner = desktop_.windowOwner(window);
        // Checked before any image a test has set, so setImage does not make a minimized or hidden
        // window capturable. An owner of 0 is ruled out first, so app() is not asked for it.
        if (owner == 0 || state.minimized || desktop_.app(owner).hidden ||
            state.space != desktop_.currentSpace())
            return std::nullopt;
        if (const auto found = images_.find(number); found != images_.end())
            return found->second;
        const auto colour = colours_.find(number);
        return WindowImage::filled(size, colour != colours_.end() ? colour->second : 0xFF808080u);
    }
    return std::nullopt;
}

CaptureWatchToken SimWindowCapture::watch(const std::vector<std::uint32_t>& numbers) {
    const auto token = nextToken_++;
    watches_.emplace(token, numbers);
    return token;
}

void SimWindowCapture::unwatch(CaptureWatchToken token) {
    watches_.erase(token);
}

std::set<std::uint32_t> SimWindowCapture::watched() const {
    std::set<std::uint32_t> numbers;
    // Lists may overlap, and a number stays watched until the last token naming it is gone. With
    // token 1 on 5 and 6 and token 2 on 6, the answer is 5 and 6; after unwatch(1) it is 6 alone.
    for (const auto& [token, listed] : watches_)
        numbers.insert(listed.begin(), listed.end());
    return numbers;
}

void SimWindowCapture::later(std::function<void()> fn) {
    loop_.postAfter(latency, [weak = std::weak_ptr<SimWindowCapture*>(self_), fn = std::move(fn)] {
        if (weak.lock())
            fn();
    });
}

} // namespace quillmar
