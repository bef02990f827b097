#pragma once

// The accessibility interface over EWMH and ICCCM. An application's windows are the managed clients
// with its pid on the current desktop; frames are outer frames in the global space (origin at the
// primary monitor's top-left corner); writes go to the window manager as requests. X has no
// permission model, so the process is always trusted, and reads go to the server, not to the
// application, so the messaging timeout has nothing to bound. A discovery costs a round trip per
// application and one per window (its frame), whatever the number of attributes.

#include "platform/Accessibility.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <chrono>
#include <unordered_map>

namespace quillmar {

class X11Accessibility final : public Accessibility {
public:
    explicit X11Accessibility(X11Desktop& desktop);
    ~X11Accessibility() override;

    bool isProcessTrusted() override { return true; }
    bool isProcessTrustedPrompting() override { return true; }
    AXElement systemWide() override { return desktop_.systemWideElement(); }
    AXElement application(std::int32_t pid) override { return desktop_.applicationElement(pid); }
    AXError setMessagingTimeout(AXElement systemWide, float seconds) override;
    AXError copyAttributeValue(AXElement element, std::string_view attribute, AXValue& value) override;
    AXError isAttributeSettable(AXElement element, std::string_view attribute, bool& settable) override;
    AXError setAttributeValue(AXElement element, std::string_view attribute, const AXValue& value) override;
    AXError performAction(AXElement element, std::string_view action) override;
    AXError pid(AXElement element, std::int32_t& pid) override;
    AXError elementAtPosition(AXElement systemWide, float x, float y, AXElement& element) override;
    std::unique_ptr<AXObserver> createObserver(std::int32_t pid, AXNotificationCallback callback,
                                               AXError& error) override;

private:
    // The application's windows, front to back, with everything read about them in one pass.
    std::vector<X11WindowInfo> windowsOf(std::int32_t pid, const X11RootState& root);
    std::optional<X11WindowInfo> read(xcb_window_t window, unsigned fields);
    // From the server, for requests about to act on the window: it must still be there.
    std::optional<X11WindowInfo> readFresh(xcb_window_t window, unsigned fields);
    AXError applicationAttribute(std::int32_t pid, std::string_view attribute, AXValue& value);
    AXError windowAttribute(xcb_window_t window, std::string_view attribute, AXValue& value);

    // What the last discovery read about every client, so that the attribute reads that follow it
    // (role, title, states, what may be set) cost no round trip each. Frames are never taken from it.
    // It lasts only briefly, and a change reported for a window or a write to it drops that window.
    std::optional<X11WindowInfo> recent(xcb_window_t window) const;

    X11Desktop& desktop_;
    std::uint64_t listener_ = 0;
    std::unordered_map<xcb_window_t, X11WindowInfo> recent_;
    std::chrono::steady_clock::time_point recentTaken_;
    static constexpr std::chrono::milliseconds recentLifetime{100};
    // The frame of the last position read, for the size read that follows it at once.
    struct LastFrame {
        xcb_window_t window;
        Rect frame;
        std::chrono::steady_clock::time_point taken;
    };
    std::optional<LastFrame> lastFrame_;
};

} // namespace quillmar
