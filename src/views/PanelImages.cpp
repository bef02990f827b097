/*
 * Converts pixel buffers and icon names to Qt images that own their pixels, so the source may go
 * away afterwards.
 */
#include "views/PanelImages.hpp"

#include "views/QtText.hpp"

#include <QDir>
#include <QIcon>

#include <cstddef>

namespace quillmar {

// The stride is in bytes, the pixel count in 32-bit values: 100 wide, 10 high with a stride of 448
// needs 112 * 10 = 1120 values.
QImage qtImage(const WindowImage& image) {
    // The image comes from another process's window: never read past what it holds.
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width * 4 || image.stride % 4 != 0 ||
        image.pixels.size() <
            static_cast<std::size_t>(image.stride / 4) * static_cast<std::size_t>(image.height))
        return {};
    const QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                      image.stride, QImage::Format_ARGB32_Premultiplied);
    // The view only borrows the buffer; the deep copy cuts that tie.
    return view.copy();
}

QPixmap iconPixmap(const AppIcon& icon, int size) {
    // Icon rows have no padding, so the count must match exactly. Own pixels keep their size;
    // `size` applies to named icons only.
    if (icon.width > 0 && icon.height > 0 &&
        icon.pixels.size() == static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
        const QImage view(reinterpret_cast<const uchar*>(icon.pixels.data()), icon.width, icon.height,
                          icon.width * 4, QImage::Format_ARGB32);
        return QPixmap::fromImage(view.copy());
    }
    if (icon.name.empty())
        return {};
    const QString name = qtText(icon.name);
    const QIcon named = QDir::isAbsolutePath(name) ? QIcon(name) : QIcon::fromTheme(name);
    return named.pixmap(size, size);
}

} // namespace quillmar
