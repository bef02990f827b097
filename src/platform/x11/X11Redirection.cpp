#include "platform/x11/X11Redirection.hpp"

#include "platform/x11/X11Replies.hpp"

#include <xcb/composite.h>
#include <xcb/shape.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quillmar {

namespace {

// A request whose failure means only that a window went meanwhile: its error is dropped, not logged.
void quietly(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    xcb_discard_reply(c, cookie.sequence);
}

bool overlaps(const X11ScreenWindow& w, const X11FrameWindow& f) {
    return w.x < f.x + f.width && f.x < w.x + w.width && w.y < f.y + f.height && f.y < w.y + w.height;
}

bool onScreen(const X11FrameWindow& f, Size root) {
    return f.x >= 0 && f.y >= 0 && f.x + f.width <= root.width && f.y + f.height <= root.height;
}

xcb_rectangle_t rectangle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(height)};
}

std::optional<xcb_rectangle_t> intersection(const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
    const int left = std::max<int>(a.x, b.x), top = std::max<int>(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width),
              bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return rectangle(left, top, right - left, bottom - top);
}

bool sameRectangles(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& p, const auto& q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    });
}

// Starts following what is drawn on `window` from now on.
xcb_damage_damage_t follow(xcb_connection_t* c, xcb_window_t window) {
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    quietly(c, xcb_damage_create_checked(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY));
    // A new Damage reports the whole window at once, drawn or not.
    quietly(c, xcb_damage_subtract_checked(c, damage, XCB_NONE, XCB_NONE));
    return damage;
}

} // namespace

X11Redirection::X11Redirection(X11Connection& x, const X11FrameWindow& frame,
                               const std::vector<X11ScreenWindow>& above, Size root, bool keptElsewhere)
    : x_(&x), frame_(frame.window) {
    xcb_connection_t* c = x.xcb();
    std::vector<const X11ScreenWindow*> over;
    for (const X11ScreenWindow& w : above)
        if (overlaps(w, frame))
            over.push_back(&w);
    // The screen showed all of it, so the copy is its own; or it is unmapped, has no pixmap yet, and is
    // drawn anew when it maps; or its pixmap is kept already.
    if (!frame.viewable || keptElsewhere || (over.empty() && onScreen(frame, root))) {
        xcb_composite_redirect_window(c, frame_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        progress_.complete = true;
        return;
    }

    noteHidden(frame, over, root);
    redirectFollowing(frame);
    // What is left before anything is drawn, to tell drawing from none.
    asked_ = xcb_xfixes_fetch_region(c, left_);
}

void X11Redirection::redirectFollowing(const X11FrameWindow& frame) {
    xcb_connection_t* c = x_->xcb();
    clientX_ = frame.clientX;
    clientY_ = frame.clientY;
    clientRectangle_ = rectangle(clientX_, clientY_, frame.clientWidth, frame.clientHeight);
    clientArea_ = xcb_generate_id(c);
    xcb_xfixes_create_region(c, clientArea_, 1, &clientRectangle_);
    drawnSince_ = xcb_generate_id(c);
    xcb_xfixes_create_region(c, drawnSince_, 0, nullptr);
    clientDamage_ = follow(c, frame.client);
    if (frame.client != frame.window) {
        // The client first, so that the manager's drawing on the frame lands in the frame's pixmap only.
        client_ = frame.client;
        quietly(c, xcb_composite_redirect_window_checked(c, client_, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
        frameDamage_ = follow(c, frame_);
    }
    xcb_composite_redirect_window(c, frame_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // The frame's redirection reports the client's hidden parts as drawn, drawn or not, and Damage does
    // not say who drew: what the client drew meanwhile in answer to the exposure of its own redirection
    // cannot be told from it. So all of it is dropped, and the client is asked to draw those parts again.
    quietly(c, xcb_damage_subtract_checked(c, clientDamage_, XCB_NONE, XCB_NONE));
    exposeAgain(frame.client, frame.clientWidth, frame.clientHeight);
}

void X11Redirection::exposeAgain(xcb_window_t client, std::int32_t width, std::int32_t height) {
    xcb_connection_t* c = x_->xcb();
    // A window of ours laid over the client's hidden parts, inside it and shaped as they are, then taken
    // away: the server paints them again and asks every window of the client's beneath to draw them, as
    // at any exposure. Nothing of it shows: it has no background to paint, and it covers only what was
    // hidden. Mapped over substructure redirection, as no manager is to see it.
    const xcb_window_t veil = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1};
    quietly(c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, veil, client, 0, 0,
                                         static_cast<std::uint16_t>(std::max(width, 1)),
                                         static_cast<std::uint16_t>(std::max(height, 1)), 0,
                                         XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                         XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values));
    quietly(c, xcb_xfixes_set_window_shape_region_checked(c, veil, XCB_SHAPE_SK_BOUNDING,
                                                          static_cast<std::int16_t>(-clientX_),
                                                          static_cast<std::int16_t>(-clientY_), left_));
    quietly(c, xcb_map_window_checked(c, veil));
    quietly(c, xcb_destroy_window_checked(c, veil));
}

void X11Redirection::noteHidden(const X11FrameWindow& frame, const std::vector<const X11ScreenWindow*>& over,
                                Size root) {
    xcb_connection_t* c = x_->xcb();
    // In the frame's coordinates (its origin inside the border), as Damage and the shapes are.
    const std::int32_t originX = frame.x + frame.border, originY = frame.y + frame.border;
    left_ = xcb_generate_id(c);
    xcb_xfixes_create_region(c, left_, 0, nullptr);
    const xcb_xfixes_region_t part = xcb_generate_id(c);
    for (const X11ScreenWindow* w : over) {
        // Its shape, not its rectangle: beside a shaped window the frame was not hidden.
        quietly(c, xcb_xfixes_create_region_from_window_checked(c, part, w->window, XCB_SHAPE_SK_BOUNDING));
        quietly(c, xcb_xfixes_translate_region_checked(
                       c, part, static_cast<std::int16_t>(w->x + w->border - originX),
                       static_cast<std::int16_t>(w->y + w->border - originY)));
        quietly(c, xcb_xfixes_union_region_checked(c, left_, part, left_));
        quietly(c, xcb_xfixes_destroy_region_checked(c, part));
    }
    const xcb_xfixes_region_t shape = xcb_generate_id(c);
    quietly(c, xcb_xfixes_create_region_from_window_checked(c, shape, frame_, XCB_SHAPE_SK_BOUNDING));
    const xcb_rectangle_t screen = rectangle(-originX, -originY, static_cast<std::int32_t>(root.width),
                                             static_cast<std::int32_t>(root.height));
    xcb_xfixes_create_region(c, part, 1, &screen);
    quietly(c, xcb_xfixes_subtract_region_checked(c, shape, part, part));
    xcb_xfixes_union_region(c, left_, part, left_);
    xcb_xfixes_destroy_region(c, part);
    // Only what belongs to the frame's shape is ever drawn.
    quietly(c, xcb_xfixes_intersect_region_checked(c, left_, shape, left_));
    quietly(c, xcb_xfixes_destroy_region_checked(c, shape));
}

X11Redirection::X11Redirection(X11Redirection&& other) noexcept
    : x_(other.x_), frame_(std::exchange(other.frame_, XCB_NONE)),
      client_(std::exchange(other.client_, XCB_NONE)), clientX_(other.clientX_), clientY_(other.clientY_),
      clientRectangle_(other.clientRectangle_), frameDamage_(std::exchange(other.frameDamage_, XCB_NONE)),
      clientDamage_(std::exchange(other.clientDamage_, XCB_NONE)),
      clientArea_(std::exchange(other.clientArea_, XCB_NONE)),
      drawnSince_(std::exchange(other.drawnSince_, XCB_NONE)), left_(std::exchange(other.left_, XCB_NONE)),
      asked_(std::exchange(other.asked_, std::nullopt)), leftInClient_(std::move(other.leftInClient_)),
      progress_(other.progress_) {}

X11Redirection::~X11Redirection() {
    if (frame_ == XCB_NONE)
        return;
    stopFollowing();
    quietly(x_->xcb(),
            xcb_composite_unredirect_window_checked(x_->xcb(), frame_, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
}

void X11Redirection::stopFollowing() {
    xcb_connection_t* c = x_->xcb();
    if (asked_)
        xcb_discard_reply(c, asked_->sequence);
    asked_.reset();
    for (xcb_damage_damage_t damage : {frameDamage_, clientDamage_})
        if (damage != XCB_NONE)
            quietly(c, xcb_damage_destroy_checked(c, damage));
    for (xcb_xfixes_region_t region : {clientArea_, drawnSince_, left_})
        if (region != XCB_NONE)
            xcb_xfixes_destroy_region(c, region);
    if (client_ != XCB_NONE)
        quietly(c, xcb_composite_unredirect_window_checked(c, client_, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    frameDamage_ = clientDamage_ = XCB_NONE;
    clientArea_ = drawnSince_ = left_ = XCB_NONE;
    client_ = XCB_NONE;
}

X11Redirection::Progress X11Redirection::progress() {
    if (progress_.complete)
        return progress_;
    xcb_connection_t* c = x_->xcb();
    if (asked_) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, asked_->sequence, &reply, &error))
            return progress_;
        asked_.reset();
        std::free(error);
        XReply<xcb_xfixes_fetch_region_reply_t> region(static_cast<xcb_xfixes_fetch_region_reply_t*>(reply));
        if (region) {
            const xcb_rectangle_t* rectangles = xcb_xfixes_fetch_region_rectangles(region.get());
            const int count = xcb_xfixes_fetch_region_rectangles_length(region.get());
            if (count == 0) {
                progress_.complete = progress_.begun = true;
                progress_.lastDrawn = std::chrono::steady_clock::now();
                stopFollowing();
                return progress_;
            }
            // Only the client's drawing tells that it answers: the manager redraws the frame on its own.
            std::vector<xcb_rectangle_t> inClient;
            for (int i = 0; i < count; ++i)
                if (auto part = intersection(rectangles[i], clientRectangle_))
                    inClient.push_back(*part);
            if (leftInClient_ && !sameRectangles(inClient, *leftInClient_)) {
                progress_.begun = true;
                progress_.lastDrawn = std::chrono::steady_clock::now();
            }
            leftInClient_ = std::move(inClient);
        }
    }
    ask();
    return progress_;
}

void X11Redirection::ask() {
    xcb_connection_t* c = x_->xcb();
    // Outside the client: what the manager drew, or the server painted.
    if (frameDamage_ != XCB_NONE) {
        quietly(c, xcb_damage_subtract_checked(c, frameDamage_, XCB_NONE, drawnSince_));
        xcb_xfixes_subtract_region(c, drawnSince_, clientArea_, drawnSince_);
        xcb_xfixes_subtract_region(c, left_, drawnSince_, left_);
    }
    // Inside it: what the client drew itself.
    quietly(c, xcb_damage_subtract_checked(c, clientDamage_, XCB_NONE, drawnSince_));
    xcb_xfixes_translate_region(c, drawnSince_, static_cast<std::int16_t>(clientX_),
                                static_cast<std::int16_t>(clientY_));
    xcb_xfixes_subtract_region(c, left_, drawnSince_, left_);
    asked_ = xcb_xfixes_fetch_region(c, left_);
}

} // namespace quillmar
