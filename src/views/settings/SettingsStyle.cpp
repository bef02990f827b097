/*
 * Adjusts the font or palette of a single widget, starting from what the widget has at the time of
 * the call. The size changes are relative, so each belongs once on a widget: a second call scales
 * the already scaled font.
 */
#include "views/settings/SettingsStyle.hpp"

#include <QPalette>
#include <QWidget>

namespace quillmar {

void applyFont(QWidget& widget, Font font) {
    // A 10 point font becomes 9.2 for a callout and 8.5 for a caption. The body font returns
    // early, so the widget gets no font of its own.
    const double scale = font == Font::callout ? 0.92 : font == Font::caption ? 0.85 : 1.0;
    if (scale == 1.0)
        return;
    QFont scaled = widget.font();
    scaled.setPointSizeF(scaled.pointSizeF() * scale);
    widget.setFont(scaled);
}

void applySecondary(QWidget& widget) {
    widget.setForegroundRole(QPalette::PlaceholderText);
}

void applyTitleFont(QWidget& widget, double scale) {
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(true);
    widget.setFont(font);
}

// Labels draw with WindowText and buttons with ButtonText, so setting all three roles lets one
// call serve different widgets.
void applyTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

// Highlight and HighlightedText are taken as a pair, which keeps the text readable on the accent.
void applyProminent(QWidget& button) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    button.setPalette(palette);
}

QColor statusGreen() {
    return QColor(0x2f, 0xa0, 0x4e);
}

QColor statusOrange() {
    return QColor(0xe0, 0x7b, 0x00);
}

} // namespace quillmar
