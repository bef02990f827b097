#pragma once

// A switcher panel that records what the switcher asks of it and lets a test click its tiles.

#include "services/SwitcherViewPort.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmar::testing {

class RecordingSwitcherView final : public SwitcherViewPort {
public:
    void open(const SwitcherPanelPlan& plan, std::function<void(int)> onTileClick) override {
        calls.push_back("open");
        panel = plan;
        opened.push_back(plan);
        onTileClick_ = std::move(onTileClick);
        if (onOpen)
            onOpen();
    }
    void setSelected(int tile, bool selected) override {
        calls.push_back((selected ? "select(" : "deselect(") + std::to_string(tile) + ")");
        if (panel && tile >= 0 && static_cast<std::size_t>(tile) < panel->tiles.size())
            panel->tiles[static_cast<std::size_t>(tile)].selected = selected;
    }
    void setThumbnail(int tile, const WindowImage& image) override {
        calls.push_back("thumbnail(" + std::to_string(tile) + ")");
        thumbnails.emplace_back(tile, image);
    }
    void close() override {
        calls.push_back("close");
        panel.reset();
        onTileClick_ = nullptr;
    }

    // A mouse-down in the tile at that index (or at an index no tile has).
    void click(int index) {
        if (auto fn = onTileClick_)
            fn(index);
    }
    bool isOpen() const { return panel.has_value(); }
    // The indexes of the tiles drawn selected.
    std::vector<int> selectedTiles() const {
        std::vector<int> indexes;
        for (std::size_t i = 0; panel && i < panel->tiles.size(); ++i)
            if (panel->tiles[i].selected)
                indexes.push_back(static_cast<int>(i));
        return indexes;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> lines;
        for (std::size_t i = 0; panel && i < panel->tiles.size(); ++i)
            lines.push_back(panel->tiles[i].title);
        return lines;
    }

    std::vector<std::string> calls;
    // Runs as the panel appears, for what the user does the moment it shows.
    std::function<void()> onOpen;
    // The panel as it is drawn now; none while closed.
    std::optional<SwitcherPanelPlan> panel;
    std::vector<SwitcherPanelPlan> opened;
    // By tile, in the order they arrived.
    std::vector<std::pair<int, WindowImage>> thumbnails;

private:
    std::function<void(int)> onTileClick_;
};

} // namespace quillmar::testing
