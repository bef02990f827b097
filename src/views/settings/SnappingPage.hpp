#pragma once

// The Snapping section: the drag-to-snap settings, the stack and cascade settings with their hover
// previews, and a pointer to the desktop's own edge tiling.

#include "views/settings/SettingsPage.hpp"

class QPushButton;

namespace quillmar {

class SnappingPage final : public SettingsPage {
public:
    explicit SnappingPage(const SettingsContext& context);

private:
    void sync() override;
    QWidget* previewDelayRow_;
    QWidget* previewSizeRow_;
    QWidget* warningRow_;
    QPushButton* setUpCapture_;
    QWidget* setUpCaptureRow_;
};

} // namespace quillmar
