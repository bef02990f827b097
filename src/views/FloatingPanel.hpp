#pragma once

// What the floating panels of the interactive features share: how their windows are made, whether the
// desktop can blend them with what lies below, and where our global rectangles lie in Qt's coordinates.

#include "models/Rect.hpp"

#include <QRect>

class QWidget;

namespace quillmar {

// A frameless window above every other, on every desktop, out of task lists and never focused (X11: an
// override-redirect window), that never activates this program. With `passMouse`, clicks go through it
// to the windows below.
void makeFloatingPanel(QWidget& panel, bool passMouse);

// Whether translucent windows blend with what lies below: on X11 only while a compositing manager owns
// the `_NET_WM_CM_S<screen>` selection; the other window systems Qt runs on always composite.
bool desktopBlends();

// A rectangle of the global space (origin at the first screen's top-left corner, y down) in Qt's
// coordinates, whose origin is the top-left corner of the whole desktop.
QRect qtGeometry(const Rect& global);

// A rectangle inside a widget, in whole pixels.
QRect qtRect(const Rect& rect);

// The top of the first screen in the platform's bottom-left space (its height, since that space starts at
// its bottom-left corner); 0 without a screen.
double firstScreenTop();

} // namespace quillmar
