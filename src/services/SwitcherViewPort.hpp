#pragma once

// The window switcher's panel as the switcher drives it: one panel per opening, built whole from a plan
// and then only told which tile is selected and which thumbnails arrived. A Qt view implements it,
// tests a recording fake.
//
// What an implementation must do:
// - open: show a borderless panel at `plan.frame` above every other window, on every desktop, without
//   activating this program or taking the keyboard focus (the switcher holds the keyboard itself),
//   opaque without a compositing manager; one tile per plan tile at its frame, laid out by
//   `plan.tileLayout`, with the icon in the thumbnail area unscaled, the icon again small, the
//   application name and the title as plain text (never markup), the accessibility label, and the
//   selected ones drawn as selected; the notice text, when there is one, at `plan.noticeFrame`;
// - a mouse-down inside a tile calls `onTileClick` with the tile's index, on the main loop; a click on
//   the panel between tiles does nothing. The switcher may close the panel from inside that call;
// - setSelected redraws one tile as selected or not;
// - setThumbnail puts a window's image in the tile's thumbnail area in place of the icon, scaled
//   proportionally to fit; the switcher calls it only for a tile of the open panel;
// - close: take the panel down and drop its tiles; harmless when nothing is open.

#include "models/Rect.hpp"
#include "platform/AppIcons.hpp"
#include "platform/WindowCapture.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// Where a tile's parts lie in the tile, origin at its top-left corner, y downwards.
struct SwitcherTileLayout {
    Rect thumbnail{};
    Rect icon{};
    Rect application{};
    Rect title{};

    friend bool operator==(const SwitcherTileLayout&, const SwitcherTileLayout&) = default;
};

struct SwitcherTilePlan {
    // In the panel, origin at its top-left corner, y downwards.
    Rect frame{};
    AppIcon icon{};
    std::string application{};
    std::string title{};
    std::string accessibilityLabel{};
    bool selected = false;
};

struct SwitcherPanelPlan {
    // In the global space (origin at the top-left corner of the first screen, y downwards).
    Rect frame{};
    SwitcherTileLayout tileLayout{};
    std::vector<SwitcherTilePlan> tiles{};
    std::optional<std::string> notice{};
    // In the panel, like the tiles.
    Rect noticeFrame{};
};

class SwitcherViewPort {
public:
    virtual ~SwitcherViewPort() = default;

    virtual void open(const SwitcherPanelPlan& plan, std::function<void(int)> onTileClick) = 0;
    virtual void setSelected(int tile, bool selected) = 0;
    virtual void setThumbnail(int tile, const WindowImage& image) = 0;
    virtual void close() = 0;
};

} // namespace quillmar
