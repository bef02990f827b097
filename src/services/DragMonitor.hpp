#pragma once

// The drag-to-snap monitor as the coordinator drives it. The monitor holds the coordinator weakly,
// starts watching the mouse only when asked, reports a held left button through `pressed`, requests a
// refresh after every left mouse-up and places a dropped window through the coordinator's `place`.

namespace quillmar {

class DragMonitor {
public:
    virtual ~DragMonitor() = default;

    // Starts watching left mouse down, dragged and up; harmless when already watching.
    virtual void start() = 0;
    // Stops watching, clears `pressed`, then cancels the preview; harmless when not started.
    virtual void stop() = 0;
    // Ends the current gesture and its window sampling and hides the overlay; harmless at any time.
    virtual void cancelPreview() = 0;
    // Set at every observed left mouse-down, cleared at the next left mouse-up and when stopped.
    virtual bool pressed() const = 0;
};

// Until drag-to-snap exists: never pressed, does nothing.
class NullDragMonitor final : public DragMonitor {
public:
    void start() override {}
    void stop() override {}
    void cancelPreview() override {}
    bool pressed() const override { return false; }
};

} // namespace quillmar
