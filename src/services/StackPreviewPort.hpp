#pragma once

// The preview panel of stack hovering as the hover logic drives it; the views implement it.
//
// What an implementation must do: one floating panel, made once and kept, that never takes the focus
// and never catches the mouse (X11: an override-redirect, input-transparent window), shown above every
// other window on every desktop without activating this program. show() puts the image, scaled
// proportionally into `layout.image`, with the title as plain text truncated at its end in
// `layout.caption`, and moves the panel to `layout.panel`; showing again while shown only changes the
// image, the caption and the frame. hide() takes the panel off the screen and is harmless when hidden.

#include "platform/WindowCapture.hpp"
#include "services/StackPreviewLayout.hpp"

#include <string>

namespace quillmar {

class StackPreviewPort {
public:
    virtual ~StackPreviewPort() = default;

    virtual void show(const WindowImage& image, const std::string& title,
                      const StackPreview::PanelLayout& layout) = 0;
    virtual void hide() = 0;
};

} // namespace quillmar
