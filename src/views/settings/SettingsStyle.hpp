#pragma once

// The few looks the settings sections share, kept in one place: secondary text, the smaller callout
// and caption fonts, the title fonts, and the fixed status colours. Secondary text takes a palette
// role rather than a colour, so it follows a change of the application's appearance.

#include <QColor>

class QWidget;

namespace quillmar {

enum class Font { body, callout, caption };

void applyFont(QWidget& widget, Font font);
void applySecondary(QWidget& widget);
// Bold, scaled from the application font: 1.8 for a page's large title, 1.4 for a title.
void applyTitleFont(QWidget& widget, double scale);
// A fixed colour for the text of a label or button, whatever the appearance.
void applyTextColor(QWidget& widget, const QColor& color);
// The look of the one button of a view that does its main action: the accent as its background.
void applyProminent(QWidget& button);

QColor statusGreen();
QColor statusOrange();

} // namespace quillmar
