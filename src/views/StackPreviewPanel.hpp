#pragma once

// The hover preview of a covered window: its image with a one-line caption under it, in a dark rounded
// panel beside the pointer. Made once and kept; it never takes the focus or the mouse. Opaque where the
// desktop cannot blend windows.

#include "services/StackPreviewPort.hpp"

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace quillmar {

class StackPreviewPanel final : public StackPreviewPort {
public:
    // `blends` is asked at each show: a compositing manager may start or stop while we run.
    explicit StackPreviewPanel(std::function<bool()> blends);
    StackPreviewPanel();
    ~StackPreviewPanel() override;
    StackPreviewPanel(const StackPreviewPanel&) = delete;
    StackPreviewPanel& operator=(const StackPreviewPanel&) = delete;

    void show(const WindowImage& image, const std::string& title,
              const StackPreview::PanelLayout& layout) override;
    void hide() override;

    QWidget& panel() const;
    QLabel& caption() const;

private:
    class Panel;

    std::function<bool()> blends_;
    std::unique_ptr<Panel> panel_;
};

} // namespace quillmar
