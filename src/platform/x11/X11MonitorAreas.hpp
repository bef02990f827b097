#pragma once

// Monitors as RandR 1.5 reports them, and the part of each that docks and panels leave free. The
// window manager's `_NET_WORKAREA` is one rectangle for all monitors together (a panel on one monitor
// shrinks all of them), so the usable areas come from the docks' partial struts, monitor by monitor.

#include "models/Rect.hpp"
#include "models/UUID.hpp"
#include "platform/x11/X11Connection.hpp"

#include <xcb/randr.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct X11Monitor {
    // The monitor's name atom: stable while the server runs, so it serves as the display number.
    xcb_atom_t nameAtom = XCB_NONE;
    std::string name;
    bool primary = false;
    // Root coordinates, y down.
    Rect bounds;
    // The EDID of its first output that has one; empty when none does (virtual screens).
    std::vector<std::uint8_t> edid;
};

// Space reserved at the root window's edges by a dock: `_NET_WM_STRUT_PARTIAL`, or a plain
// `_NET_WM_STRUT` spanning the whole edge.
struct X11Strut {
    double left = 0, right = 0, top = 0, bottom = 0;
    double leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    double topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// Primary first, the others in RandR's order; none when RandR is missing or does not answer.
std::optional<std::vector<X11Monitor>> readMonitors(X11Connection& connection);

// The top-left corner of the primary monitor in root coordinates: the origin of the layer's global
// space. The root's corner when RandR gives no answer.
Point primaryOrigin(X11Connection& connection);

// The same in two halves, so the question can travel with other requests in one round trip. Either
// reply collects the request.
struct PrimaryOriginRequest {
    bool sent = false;
    xcb_randr_get_monitors_cookie_t cookie{};
    xcb_get_geometry_cookie_t root{};
};
PrimaryOriginRequest requestPrimaryOrigin(X11Connection& connection);
Point primaryOriginReply(X11Connection& connection, PrimaryOriginRequest request);
// The primary monitor's rectangle in root coordinates (RandR's first without a primary), or the whole
// root without monitors: the first screen, against whose height the platform's screen space is turned
// over.
Rect primaryBoundsReply(X11Connection& connection, PrimaryOriginRequest request);

// The root window's size now. The connection's setup gives the size at connection time, and RandR
// resizes the root when monitors are added or removed.
Size rootSize(X11Connection& connection);

// The strut a client's `_NET_WM_STRUT_PARTIAL` (12 values) or else `_NET_WM_STRUT` (4) gives, for a
// root of `root`'s size; none when it reserves nothing, or when a width is negative (as a signed
// number) or larger than the root: such a strut would leave its monitor no usable area.
std::optional<X11Strut> strutFrom(const std::vector<std::uint32_t>& partial,
                                  const std::vector<std::uint32_t>& plain, const Size& root);

// The struts of the managed clients that reserve space. A plain strut spans the whole of its edge of
// a root of `root`'s size.
std::vector<X11Strut> readStruts(X11Connection& connection, const std::vector<xcb_window_t>& clients,
                                 const Size& root);

// The monitor less the strips of the struts that overlap it. Struts are measured from the root
// window's edges, so one along the bottom of a taller neighbour does not touch a shorter monitor.
Rect usableArea(const Rect& monitor, const std::vector<X11Strut>& struts, const Size& root);

// A stable identifier for the monitor: from its EDID's manufacturer, product and serial when it has
// one, else from its name. Two panels of one model with no numeric serial differ by their serial
// text, or else by their port.
UUID monitorUUID(const X11Monitor& monitor);

} // namespace quillmar
