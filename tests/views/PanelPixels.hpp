#pragma once

// Reading what a panel draws: rendered on a transparent image, and pressed where the window system would
// deliver a click.

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quillmar::testing {

inline QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A masked widget renders the mask's bounding rectangle at the offset given.
    const QPoint offset = widget.mask().isEmpty() ? QPoint() : widget.mask().boundingRect().topLeft();
    widget.render(&image, offset, QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour of a pixel with its alpha taken out.
inline QColor opaqueColour(const QImage& image, QPoint p) {
    return QColor::fromRgb(qUnpremultiply(image.pixel(p)));
}

// A left mouse-down at `p` in the top-level widget, delivered through its window as Qt delivers one.
inline void pressAt(QWidget& window, QPoint p) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(window.mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &press);
}

} // namespace quillmar::testing
