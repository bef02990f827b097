#pragma once

// The accessibility interface over EWMH and ICCCM. An application's windows are the managed clients
// with its pid on the current desktop; frames are outer frames in the global space (origin at the
// primary monitor's top-left corner); writes go to the window manager as requests. X has no
// permission model, so the process is always trusted, and reads go to the server, not to the
// application, so the messaging timeout has nothing to bound. Every read comes from the desktop's
// current pass, so a discovery costs the same few round trips however many windows and applications
// it covers.

#include "platform/Accessibility.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11Placement.hpp"
#include "platform/x11/X11WindowInfo.hpp"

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
    AXError changeCount(AXElement element, std::uint64_t& count) override;
    // The client's size hints, for its outer frame.
    AXError sizeConstraints(AXElement element, AXSizeConstraints& constraints) override;
    AXError refreshFrame(AXElement element) override;
    AXError elementAtPosition(AXElement systemWide, float x, float y, AXElement& element) override;
    std::unique_ptr<AXObserver> createObserver(std::int32_t pid, AXNotificationCallback callback,
                                               AXError& error) override;

private:
    // The application's windows on the current desktop, front to back.
    std::vector<const X11WindowInfo*> windowsOf(X11Pass& pass, std::int32_t pid);
    // The window, or none after forgetting its element when it is gone.
    const X11WindowInfo* read(X11Pass& pass, xcb_window_t window, bool freshFrame = false);
    AXError applicationAttribute(X11Pass& pass, std::int32_t pid, std::string_view attribute, AXValue& value);
    AXError windowAttribute(X11Pass& pass, xcb_window_t window, std::string_view attribute, AXValue& value);
    AXError setApplicationAttribute(X11Pass& pass, std::int32_t pid, std::string_view attribute,
                                    const AXValue& value);

    X11Desktop& desktop_;
    X11Placement placement_;
};

} // namespace quillmar
