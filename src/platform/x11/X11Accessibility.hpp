#pragma once

// The accessibility interface over EWMH and ICCCM. An application's windows are the managed clients
// with its pid on the current desktop; frames are outer frames in the global space (origin at the
// primary monitor's top-left corner); writes go to the window manager as requests. X has no
// permission model, so the process is always trusted, and reads go to the server, not to the
// application, so the messaging timeout has nothing to bound.

#include "platform/Accessibility.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11WindowInfo.hpp"

namespace quillmar {

class X11Accessibility final : public Accessibility {
public:
    explicit X11Accessibility(X11Desktop& desktop) : desktop_(desktop) {}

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
    std::vector<X11WindowInfo> windowsOf(std::int32_t pid);
    std::optional<X11WindowInfo> read(xcb_window_t window, unsigned fields);
    AXError applicationAttribute(std::int32_t pid, std::string_view attribute, AXValue& value);
    AXError windowAttribute(xcb_window_t window, std::string_view attribute, AXValue& value);

    X11Desktop& desktop_;
};

} // namespace quillmar
