#pragma once

// The platform's images as Qt images: window captures for the previews and thumbnails, application icons
// for the switcher's tiles.

#include "platform/AppIcons.hpp"
#include "platform/WindowCapture.hpp"

#include <QImage>
#include <QPixmap>

namespace quillmar {

// A copy of the capture; a null image when its size and pixels do not agree.
QImage qtImage(const WindowImage& image);

// The application's own pixels, else the icon the name gives (a theme icon, or an image file by its
// absolute path) at `size` pixels; a null pixmap when neither gives one.
QPixmap iconPixmap(const AppIcon& icon, int size);

} // namespace quillmar
