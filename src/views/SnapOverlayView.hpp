#pragma once

// The panel that shows where a dragged window will land: a rounded rectangle in the tint, filled and
// bordered, fading in when asked. It never takes the mouse or the focus, so the drag underneath goes
// on. Where the desktop cannot blend windows it shows the border alone, cut out of the screen, and
// appears at once.

#include "services/SnapOverlayPort.hpp"

#include <QColor>

#include <functional>
#include <memory>

class QPropertyAnimation;
class QWidget;

namespace quillmar {

// The colour of a tint; the accent is the desktop's highlight colour.
QColor tintColour(OverlayTint tint);

class SnapOverlayView final : public SnapOverlayPort {
public:
    // `blends` is asked at each show: a compositing manager may start or stop while we run.
    explicit SnapOverlayView(std::function<bool()> blends);
    SnapOverlayView();
    ~SnapOverlayView() override;
    SnapOverlayView(const SnapOverlayView&) = delete;
    SnapOverlayView& operator=(const SnapOverlayView&) = delete;

    void show(const SnapOverlayLook& look) override;
    void hide() override;

    // The panel once the first show made it, else null.
    QWidget* panel() const;

private:
    class Panel;

    std::function<bool()> blends_;
    std::unique_ptr<Panel> panel_;
    QPropertyAnimation* fade_ = nullptr; // the panel's child
};

} // namespace quillmar
