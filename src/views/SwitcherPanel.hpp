#pragma once

// The window switcher's panel: a dark rounded panel of tiles, built whole at each opening from the
// switcher's plan, that never takes the focus (the switcher holds the keyboard itself). Opaque where
// the desktop cannot blend windows.

#include "services/SwitcherViewPort.hpp"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QWidget;

namespace quillmar {

class SwitcherPanelTile;

class SwitcherPanel final : public SwitcherViewPort {
public:
    // `blends` is asked at each opening: a compositing manager may start or stop while we run.
    explicit SwitcherPanel(std::function<bool()> blends);
    SwitcherPanel();
    ~SwitcherPanel() override;
    SwitcherPanel(const SwitcherPanel&) = delete;
    SwitcherPanel& operator=(const SwitcherPanel&) = delete;

    void open(const SwitcherPanelPlan& plan, std::function<void(int)> onTileClick) override;
    void setSelected(int tile, bool selected) override;
    void setThumbnail(int tile, const WindowImage& image) override;
    void close() override;

    // The open panel, else null.
    QWidget* panel() const;
    const std::vector<SwitcherPanelTile*>& tiles() const { return tiles_; }
    // The notice of the open panel, else null.
    QLabel* notice() const { return notice_; }

private:
    class Window;

    void clicked(int index);
    SwitcherPanelTile* tile(int index) const;

    std::function<bool()> blends_;
    std::function<void(int)> onTileClick_;
    std::unique_ptr<Window> window_;
    std::vector<SwitcherPanelTile*> tiles_; // children of the window
    QLabel* notice_ = nullptr;
};

} // namespace quillmar
