#pragma once

// The look the preview and switcher panels share: a dark heads-up background with light text.

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace quillmar::PanelStyle {

inline QColor text() {
    return QColor(255, 255, 255, 230);
}
inline QColor secondaryText() {
    return QColor(255, 255, 255, 140);
}

// The system font at `pixels` in that weight.
QFont font(int pixels, QFont::Weight weight);

// The panel's background: rounded and translucent where the desktop blends windows, else the whole
// rectangle, opaque.
void paintBackground(QPainter& painter, const QRectF& rect, double radius, bool blends);

} // namespace quillmar::PanelStyle
