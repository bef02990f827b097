/*
 * Gives the panels their common font and background, leaving the painter's state as it was.
 */
#include "views/PanelStyle.hpp"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace quillmar::PanelStyle {

QFont font(int pixels, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

void paintBackground(QPainter& painter, const QRectF& rect, double radius, bool blends) {
    // Without blending, corners outside a rounded path could not show the desktop, so the
    // rectangle is filled to its edges.
    if (!blends) {
        painter.fillRect(rect, QColor(40, 40, 40));
        return;
    }
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, QColor(30, 30, 30, 217));
    painter.restore();
}

} // namespace quillmar::PanelStyle
