#pragma once

// A preview panel that records what it was asked to show and whether it is on screen.

#include "services/StackPreviewPort.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmar::testing {

class RecordingStackPreview final : public StackPreviewPort {
public:
    struct Shown {
        PixelSize imageSize;
        // The image's top-left pixel, enough to tell test images apart.
        std::uint32_t colour = 0;
        std::string title;
        StackPreview::PanelLayout layout;
    };

    void show(const WindowImage& image, const std::string& title,
              const StackPreview::PanelLayout& layout) override {
        shown.push_back({image.size(), image.pixels.empty() ? 0u : image.pixel(0, 0), title, layout});
        visible = true;
    }
    void hide() override {
        ++hides;
        visible = false;
    }

    std::vector<Shown> shown;
    std::size_t hides = 0;
    bool visible = false;
};

} // namespace quillmar::testing
