/*
 * Turns a widget into an unfocused overlay window, tells whether translucency will show, and maps
 * the program's rectangles to Qt's. The compositor check asks the X server afresh on each call, so
 * its answer follows a compositor that starts or stops later. Positions are measured from Qt's
 * primary screen.
 */
#include "views/FloatingPanel.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace quillmar {

namespace {

// The X screen Qt draws on: the one $DISPLAY names, as Qt's own connection chose it.
int defaultScreenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb read $DISPLAY, and 0 means it could not be parsed. ":0.1" gives screen
    // 1, hence the selection `_NET_WM_CM_S1`.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

bool compositingManagerRunning(xcb_connection_t* connection) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(defaultScreenNumber());
    // Only if it exists: an atom nobody ever interned has no owner either.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    // A missing reply, as after a lost connection, counts as no compositor.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

QRect firstScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

void makeFloatingPanel(QWidget& panel, bool passMouse) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
    if (passMouse)
        flags |= Qt::WindowTransparentForInput;
    // Belongs before the panel is shown: changing the flags of a visible widget hides it.
    panel.setWindowFlags(flags);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.setAttribute(Qt::WA_TransparentForMouseEvents, passMouse);
    panel.setFocusPolicy(Qt::NoFocus);
}

bool desktopBlends() {
    // Null without an application object or on a platform other than X11; both fall through to
    // true.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return compositingManagerRunning(x11->connection());
    return true;
}

QRect qtGeometry(const Rect& global) {
    // With the first screen at (1920, 0) on Qt's desktop, a global rectangle at (10, 20) lands at
    // (1930, 20).
    const QRect first = firstScreenGeometry();
    return qtRect(global).translated(first.topLeft());
}

QRect qtRect(const Rect& rect) {
    return QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()).toRect();
}

double firstScreenTop() {
    return firstScreenGeometry().height();
}

} // namespace quillmar
