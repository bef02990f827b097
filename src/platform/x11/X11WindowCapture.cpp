/*
 * Captures windows as scaled images with Composite and Render, without blocking on the image
 * replies. Requests gather until a posted send() picks the windows that can be captured and
 * redirects the frames that need it. proceed() then holds each capture until its hidden parts are
 * drawn or time runs out, and collect() polls for the images of those sent. A redirection lasts
 * while a watch or a waiting capture needs it. The object may be destroyed by a completion, so
 * completions run after a step has settled its state.
 */
#include "platform/x11/X11WindowCapture.hpp"

#include "platform/x11/X11Replies.hpp"
#include "platform/x11/X11RootState.hpp"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace quillmar {

namespace {

// How soon the replies of the captures in flight are looked for again.
constexpr auto collectEvery = std::chrono::milliseconds(1);
// How soon a frame redirected for a waiting capture is asked again whether it has drawn what was hidden,
// and how long a capture waits for that: a client that is slow to draw, or never does, costs no more.
constexpr auto repaintAskEvery = std::chrono::milliseconds(5);
// Counted from the send() that accepted the capture, not from the call to capture().
constexpr auto repaintWait = std::chrono::milliseconds(1000);
// A client draws what it is asked to in one go: once it has drawn some of what was hidden and then nothing
// more of it for this long, the rest is taken as never coming (a clock that draws its face only) and is
// left out of the image.
constexpr auto repaintSettle = std::chrono::milliseconds(100);
// X's coordinates are 16-bit.
constexpr std::int32_t largestSide = 32767;
// Sent by length without the terminating zero, hence the `sizeof filter - 1` where it is used.
constexpr char filter[] = "bilinear";

// Render's 16.16 fixed point. Adding 0.5 rounds to nearest for the positive ratios passed here:
// 2/3 becomes 43691, where plain truncation would give 43690.
xcb_render_fixed_t fixed(double value) {
    return static_cast<xcb_render_fixed_t>(value * 65536.0 + 0.5);
}

// Whether any of these requests failed. Their answers are in already: a later request's reply came.
bool anyFailed(xcb_connection_t* c, const std::vector<unsigned int>& requests) {
    bool failed = false;
    // The loop does not stop at the first failure: each answer has to be taken from the connection
    // and its memory freed. A checked request that succeeded yields neither a reply nor an error.
    for (unsigned int request : requests) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c, request, &reply, &error) && error)
            failed = true;
        std::free(reply);
        std::free(error);
    }
    return failed;
}

// The pixels of a 32-bit ZPixmap image in this machine's byte order; none when the reply is not one.
std::optional<WindowImage> decode(const xcb_get_image_reply_t& reply, PixelSize size, X11Connection& x) {
    auto* readable = const_cast<xcb_get_image_reply_t*>(&reply);
    const int length = xcb_get_image_data_length(readable);
    if (reply.depth != 32 || size.height <= 0 || length <= 0 || length % size.height != 0)
        return std::nullopt;
    // The row length is taken from the data, so padded rows are accepted. A reply of 1600 bytes
    // for 10 rows gives a stride of 160, enough for a width of up to 40 pixels.
    const std::int32_t stride = length / size.height;
    if (stride % 4 != 0 || stride < size.width * 4)
        return std::nullopt;
    WindowImage image{size.width, size.height, stride, {}};
    image.pixels.resize(static_cast<std::size_t>(length) / 4);
    std::memcpy(image.pixels.data(), xcb_get_image_data(readable), static_cast<std::size_t>(length));
    const bool serverLittle = xcb_get_setup(x.xcb())->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Swaps the four bytes when server and machine differ: 0x11223344 becomes 0x44332211. Without
    // it alpha and blue would change places, as would red and green.
    if (serverLittle != (std::endian::native == std::endian::little))
        for (std::uint32_t& p : image.pixels)
            p = (p >> 24) | ((p >> 8) & 0xFF00) | ((p << 8) & 0xFF0000) | (p << 24);
    return image;
}

} // namespace

X11WindowCapture::X11WindowCapture(X11Desktop& desktop, Screens& screens)
    : desktop_(desktop), screens_(screens) {
    // The server drops a destroyed window's redirection with it; its id may come back for another.
    destroyListener_ = desktop_.addChangeListener([this](const X11Change& change) {
        if (change.kind == X11ChangeKind::windowDestroyed)
            redirected_.erase(change.window);
    });
}

X11WindowCapture::~X11WindowCapture() {
    // The listener holds a plain pointer to this object and has no liveness check, so it must go
    // before the members do.
    desktop_.removeChangeListener(destroyListener_);
    if (collectTimer_ && desktop_.loop())
        desktop_.loop()->cancelTimer(collectTimer_);
    if (proceedTimer_ && desktop_.loop())
        desktop_.loop()->cancelTimer(proceedTimer_);
    X11Connection& x = desktop_.requests();
    // Dropped before the flush below, so that requests made in releasing the redirections are sent
    // with it. Completions still pending are discarded without being called.
    redirected_.clear();
    // Tells xcb to throw the images away when they arrive, since nobody is left to take them.
    for (const InFlight& flight : inFlight_)
        xcb_discard_reply(x.xcb(), flight.image.sequence);
    x.flush();
}

const X11WindowCapture::Extensions& X11WindowCapture::extensions() {
    if (extensions_)
        return *extensions_;
    // Stored before anything is asked, so an early return below leaves this value cached and the
    // server is not asked again on the next call.
    extensions_.emplace();
    X11Connection& x = desktop_.requests();
    xcb_connection_t* c = x.xcb();
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    if (!composite || !composite->present || !render || !render->present)
        return *extensions_;
    // The selection a compositing manager owns while it runs, one per screen: _NET_WM_CM_S0 for
    // screen 0. Its atom is looked up once here, its owner at each send().
    const std::string selection = "_NET_WM_CM_S" + std::to_string(x.screenNumber());
    auto atomCookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(selection.size()), selection.c_str());
    auto compositeCookie = xcb_composite_query_version(c, 0, 4);
    auto renderCookie = xcb_render_query_version(c, 0, 11);
    // Both must be asked before their other requests may be used.
    auto damageCookie = xcb_damage_query_version(c, 1, 1);
    auto fixesCookie = xcb_xfixes_query_version(c, 5, 0);
    auto formatsCookie = xcb_render_query_pict_formats(c);

    // The requests above were all sent before this first wait, so they share a round trip. The
    // replies are all read before any is tested, which leaves none queued in the connection on
    // failure.
    auto atom = replyOf<xcb_intern_atom_reply_t>(c, atomCookie, xcb_intern_atom_reply);
    auto compositeVersion =
        replyOf<xcb_composite_query_version_reply_t>(c, compositeCookie, xcb_composite_query_version_reply);
    auto renderVersion =
        replyOf<xcb_render_query_version_reply_t>(c, renderCookie, xcb_render_query_version_reply);
    auto formats =
        replyOf<xcb_render_query_pict_formats_reply_t>(c, formatsCookie, xcb_render_query_pict_formats_reply);
    auto damageVersion =
        replyOf<xcb_damage_query_version_reply_t>(c, damageCookie, xcb_damage_query_version_reply);
    auto fixesVersion =
        replyOf<xcb_xfixes_query_version_reply_t>(c, fixesCookie, xcb_xfixes_query_version_reply);
    if (!atom || !compositeVersion || !renderVersion || !formats || !damageVersion || !fixesVersion)
        return *extensions_;
    extensions_->compositingManager = atom->atom;
    // Naming a window's pixmap needs Composite 0.2; picture transforms and filters need Render 0.6.
    const bool compositeNew = compositeVersion->major_version > 0 || compositeVersion->minor_version >= 2;
    const bool renderNew = renderVersion->major_version > 0 || renderVersion->minor_version >= 6;
    // Regions made from a window's shape and set as a picture's clip need XFixes 2.
    const bool fixesNew = fixesVersion->major_version >= 2;

    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats.get()); it.rem;
         xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t& f = *it.data;
        // Alpha in the top byte, then red, green and blue. The scaled picture uses this format, so
        // the pixels that decode() returns read as 0xAARRGGBB.
        if (f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == 32 && f.direct.alpha_mask == 0xFF &&
            f.direct.alpha_shift == 24 && f.direct.red_mask == 0xFF && f.direct.red_shift == 16 &&
            f.direct.green_mask == 0xFF && f.direct.green_shift == 8 && f.direct.blue_mask == 0xFF &&
            f.direct.blue_shift == 0)
            extensions_->argb32 = f.id;
        // Alpha only, eight bits: the format of the masks sendMask() draws.
        if (f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == 8 && f.direct.alpha_mask == 0xFF &&
            f.direct.red_mask == 0 && f.direct.green_mask == 0 && f.direct.blue_mask == 0)
            extensions_->a8 = f.id;
    }
    // Maps each visual to its picture format. sendCapture() looks up the frame's visual here,
    // because a picture must be created with the format that matches its pixmap.
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats.get()); screens.rem;
         xcb_render_pictscreen_next(&screens))
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem;
             xcb_render_pictdepth_next(&depths))
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem;
                 xcb_render_pictvisual_next(&visuals))
                extensions_->formats.emplace(visuals.data->visual, visuals.data->format);
    extensions_->usable =
        compositeNew && renderNew && fixesNew && extensions_->argb32 != 0 && extensions_->a8 != 0;
    return *extensions_;
}

// There is no permission to ask the user for here: the answer is whether the server has what a
// capture needs.
bool X11WindowCapture::captureGranted() {
    return extensions().usable;
}

std::optional<CaptureScreen> X11WindowCapture::mainScreen() {
    // The primary comes first, in the same screen space and with the same usable area as Screens.
    auto screens = screens_.screens();
    if (screens.empty())
        return std::nullopt;
    return CaptureScreen{screens.front().frame, screens.front().visibleFrame, 1};
}

void X11WindowCapture::later(std::function<void()> fn) {
    Loop* loop = desktop_.loop();
    if (!loop)
        return;
    // The guard is tested when the function runs, since the object may be destroyed between
    // posting and running. Without a loop the function is dropped.
    loop->post([alive = alive_.weak(), fn = std::move(fn)] {
        if (alive)
            fn();
    });
}

void X11WindowCapture::shareableWindows(
    std::function<void(std::optional<std::vector<ShareableWindow>>)> completion) {
    later([this, completion = std::move(completion)] {
        // A broken connection is reported as no value, which callers can tell from an empty list
        // of windows.
        if (desktop_.requests().broken()) {
            completion(std::nullopt);
            return;
        }
        X11Pass& pass = desktop_.pass();
        const Point origin = pass.primaryOrigin();
        std::vector<ShareableWindow> windows;
        // Shifts frames so that the primary's corner is the origin: with that corner at (1920, 0),
        // a frame at x 2000 is reported at x 80. The y axis is not flipped.
        for (const X11WindowInfo* info : pass.clients())
            windows.push_back(ShareableWindow{info->window, info->frame().offsetBy(-origin.x, -origin.y)});
        completion(std::move(windows));
    });
}

void X11WindowCapture::capture(std::uint32_t number, PixelSize size,
                               std::function<void(std::optional<WindowImage>)> completion) {
    // Queued rather than sent, so that captures asked before the loop runs the posted send() share
    // its batches of requests.
    asked_.push_back(Asked{number, size, std::move(completion)});
    sendSoon();
}

CaptureWatchToken X11WindowCapture::watch(const std::vector<std::uint32_t>& numbers) {
    const CaptureWatchToken token = nextToken_++;
    // Each window once per token, so that unwatching balances it.
    std::vector<std::uint32_t> distinct = numbers;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Counts how many tokens watch each window. Watching {5, 5, 7} adds one to 5 and one to 7, and
    // a second token on 5 raises its count to 2.
    for (std::uint32_t number : distinct)
        ++watchCounts_[number];
    tokens_.emplace(token, std::move(distinct));
    sendSoon();
    return token;
}

void X11WindowCapture::unwatch(CaptureWatchToken token) {
    auto it = tokens_.find(token);
    // An unknown token, or one already given back, changes nothing.
    if (it == tokens_.end())
        return;
    // The count is erased at zero, not kept, because send() and proceed() take the mere presence
    // of an entry to mean that the window is watched.
    for (std::uint32_t number : it->second)
        if (auto count = watchCounts_.find(number); count != watchCounts_.end() && --count->second <= 0)
            watchCounts_.erase(count);
    tokens_.erase(it);
    // The redirections are not released here: the send() this posts ends in proceed(), which drops
    // those no longer needed.
    sendSoon();
}

void X11WindowCapture::sendSoon() {
    if (sendPosted_ || !desktop_.loop())
        return;
    sendPosted_ = true;
    later([this] {
        // Cleared before send() runs, so that a capture or watch asked from one of its completions
        // posts another round instead of being left in the queue.
        sendPosted_ = false;
        send();
    });
}

void X11WindowCapture::send() {
    // Taken out whole, so a completion that asks for another capture adds to a fresh list and not
    // to the one being walked.
    std::vector<Asked> asked = std::exchange(asked_, {});
    X11Connection& x = desktop_.requests();
    const Extensions& ext = extensions();
    if (x.broken() || !ext.usable) {
        for (Asked& a : asked)
            a.completion(std::nullopt);
        return;
    }
    xcb_connection_t* c = x.xcb();
    X11Pass& pass = desktop_.pass();
    const X11RootState& root = pass.root();
    const std::set<xcb_window_t> listed(root.clients.begin(), root.clients.end());

    // The frames of the windows to capture (only listed clients, shown on this desktop) and of the
    // watched ones not redirected yet, in one batch.
    std::vector<xcb_window_t> wanted;
    std::vector<bool> capturable(asked.size(), false);
    // Decisions are kept by position in `asked`, because `wanted` is sorted and stripped of
    // duplicates below and no longer lines up with it. The size limit also keeps the later casts
    // to 16 bits from losing anything.
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const Asked& a = asked[i];
        if (!listed.contains(a.number) || a.size.width <= 0 || a.size.height <= 0 ||
            a.size.width > largestSide || a.size.height > largestSide)
            continue;
        const X11WindowInfo* info = pass.window(a.number);
        if (!info || !info->viewable || info->state.hidden || !onDesktop(info->desktop, root.currentDesktop))
            continue;
        capturable[i] = true;
        wanted.push_back(a.number);
    }
    // Watched windows are redirected ahead of any capture. One that is not listed is passed over
    // now but stays in the counts, so a later send() considers it again.
    for (const auto& [number, count] : watchCounts_)
        if (!redirected_.contains(number) && listed.contains(number))
            wanted.push_back(number);
    // Sorted and distinct, so that frameOf() can find a window's place by binary search.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Asked ahead of the frames and read after them, so that the question travels with theirs.
    auto ownerCookie = xcb_get_selection_owner(c, ext.compositingManager);
    auto frames = readFrameWindows(x, wanted);
    auto owner = replyOf<xcb_get_selection_owner_reply_t>(c, ownerCookie, xcb_get_selection_owner_reply);
    // A compositing manager keeps every window redirected already.
    const bool composited = owner && owner->owner != XCB_NONE;
    // `frames` runs parallel to `wanted`: for wanted {10, 30}, window 30 is at index 1. Ask only
    // for numbers that are in `wanted`, since for others the search lands on a different entry or
    // past the end.
    auto frameOf = [&](std::uint32_t number) -> const std::optional<X11FrameWindow>& {
        return frames[static_cast<std::size_t>(std::lower_bound(wanted.begin(), wanted.end(), number) -
                                               wanted.begin())];
    };

    // The captures that can be sent, and whether their frames are shaped, asked beside the reads that
    // redirections need.
    std::vector<std::optional<xcb_shape_query_extents_cookie_t>> shapes(asked.size());
    std::set<std::uint32_t> toCapture;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (!capturable[i])
            continue;
        // A capture whose frame was not found or is not viewable gets no shape request, and that
        // missing cookie is what marks it as refused below.
        if (const auto& frame = frameOf(asked[i].number); frame && frame->viewable) {
            shapes[i] = xcb_shape_query_extents(c, frame->window);
            toCapture.insert(asked[i].number);
        }
    }
    // A frame is redirected for a watch or for a capture that will go ahead, not for one just
    // turned down. `numbers` and `toRedirect` are filled in step, as redirect() pairs them by
    // index.
    if (!composited) {
        std::vector<std::uint32_t> numbers;
        std::vector<X11FrameWindow> toRedirect;
        for (std::uint32_t number : wanted)
            if (const auto& frame = frameOf(number);
                frame && !redirected_.contains(number) &&
                (watchCounts_.contains(number) || toCapture.contains(number))) {
                numbers.push_back(number);
                toRedirect.push_back(*frame);
            }
        redirect(numbers, toRedirect);
    }

    std::vector<std::function<void(std::optional<WindowImage>)>> refused;
    const auto until = std::chrono::steady_clock::now() + repaintWait;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (!shapes[i]) {
            refused.push_back(std::move(asked[i].completion));
            continue;
        }
        auto extents = replyOf<xcb_shape_query_extents_reply_t>(c, *shapes[i], xcb_shape_query_extents_reply);
        // A missing shape reply counts as unshaped; if the window is gone, the capture's own
        // checked requests report it.
        waiting_.push_back(Waiting{asked[i].number, asked[i].size, std::move(asked[i].completion),
                                   *frameOf(asked[i].number), extents && extents->bounding_shaped, until});
    }
    // Runs even when nothing was asked, as after unwatch(), because releasing redirections happens
    // there.
    proceed();
    // Works on local data only: a completion called by proceed() may already have destroyed this
    // object.
    for (auto& completion : refused)
        completion(std::nullopt);
}

void X11WindowCapture::redirect(const std::vector<std::uint32_t>& numbers,
                                const std::vector<X11FrameWindow>& frames) {
    if (numbers.empty())
        return;
    X11Connection& x = desktop_.requests();
    xcb_connection_t* c = x.xcb();
    // Naming a window's pixmap fails unless some client keeps it redirected: one that another client
    // keeps so has contents of its own already, and ours changes nothing on it.
    std::vector<xcb_window_t> windows;
    std::vector<std::pair<xcb_pixmap_t, xcb_void_cookie_t>> named;
    for (const X11FrameWindow& frame : frames) {
        windows.push_back(frame.window);
        // Naming the pixmap serves as a test, so it is sent before any redirection of ours exists;
        // afterwards it would succeed for every frame and tell nothing.
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        named.emplace_back(pixmap, xcb_composite_name_window_pixmap_checked(c, frame.window, pixmap));
    }
    const X11WindowsAbove above = readWindowsAbove(x, windows);
    const Size root{static_cast<double>(above.rootWidth), static_cast<double>(above.rootHeight)};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        xcb_generic_error_t* error = xcb_request_check(c, named[i].second);
        const bool keptElsewhere = !error;
        // The pixmap exists only if naming it succeeded, so only then is there one to free.
        if (keptElsewhere)
            xcb_free_pixmap(c, named[i].first);
        std::free(error);
        // `windows`, `named` and `above.above` were all filled in the order of `frames`, so one
        // index serves for them all.
        redirected_.emplace(numbers[i], X11Redirection(x, frames[i], above.above[i], root, keptElsewhere));
    }
}

void X11WindowCapture::proceedSoon() {
    runOnce(proceedTimer_, repaintAskEvery, &X11WindowCapture::proceed);
}

// Arms a timer unless it is already armed; an id of 0 stands for no timer. Repeated calls before
// it fires therefore lead to one run of `step`.
void X11WindowCapture::runOnce(TimerId& timer, Duration delay, void (X11WindowCapture::*step)()) {
    if (timer || !desktop_.loop())
        return;
    // The timer is held by reference to a member, so the guard must be tested before it is
    // touched. It is reset before the step runs, because the step may need to arm it again.
    timer = desktop_.loop()->postAfter(delay, [this, &timer, step, alive = alive_.weak()] {
        if (!alive)
            return;
        timer = 0;
        (this->*step)();
    });
}

void X11WindowCapture::proceed() {
    X11Connection& x = desktop_.requests();
    std::vector<std::function<void(std::optional<WindowImage>)>> refused;
    const auto now = std::chrono::steady_clock::now();
    std::vector<Waiting> still;
    for (Waiting& waiting : waiting_) {
        if (x.broken()) {
            refused.push_back(std::move(waiting.completion));
            continue;
        }
        // Set once the capture may go: what it leaves out, if anything.
        std::optional<xcb_xfixes_region_t> undrawn;
        // With no redirection of ours, as under a compositing manager, there is no repaint to wait
        // for and nothing is left out.
        if (auto redirection = redirected_.find(waiting.number); redirection == redirected_.end()) {
            undrawn = XCB_NONE;
        } else if (const X11Redirection::Progress progress = redirection->second.progress();
                   progress.complete) {
            // Partly drawn: goes after 100 ms without progress, or at the deadline. If the last
            // drawing came 200 ms after send(), it goes at about 300 ms; if it came at 950 ms, it
            // goes at 1000 ms.
            undrawn = XCB_NONE;
        } else if (progress.begun && (now - progress.lastDrawn >= repaintSettle || now >= waiting.until)) {
            undrawn = redirection->second.undrawn();
        }
        if (undrawn) {
            // On failure sendCapture() has not taken the completion, so it can still be moved from
            // `waiting` here.
            if (auto flight = sendCapture(waiting, *undrawn))
                inFlight_.push_back(std::move(*flight));
            else
                refused.push_back(std::move(waiting.completion));
        } else if (now >= waiting.until) {
            // It never drew what was hidden.
            refused.push_back(std::move(waiting.completion));
        } else {
            still.push_back(std::move(waiting));
        }
    }
    // Must precede the loop below, which consults `waiting_` to decide which redirections are
    // still needed.
    waiting_ = std::move(still);
    // After the captures' requests, which the connection carries in order.
    for (auto it = redirected_.begin(); it != redirected_.end();) {
        const bool needed = watchCounts_.contains(it->first) ||
                            std::any_of(waiting_.begin(), waiting_.end(),
                                        [&](const Waiting& waiting) { return waiting.number == it->first; });
        it = needed ? std::next(it) : redirected_.erase(it);
    }
    if (!x.broken()) {
        // The requests would otherwise sit in the output buffer while the timers wait for answers
        // to them.
        x.flush();
        if (!inFlight_.empty())
            collectSoon();
        if (!waiting_.empty())
            proceedSoon();
    }
    // A completion may destroy this object; the remaining ones are then dropped. `refused` is
    // local, so the loop itself stays valid until it returns.
    WeakGuard alive = alive_.weak();
    for (auto& completion : refused) {
        completion(std::nullopt);
        if (!alive)
            return;
    }
}

std::optional<X11WindowCapture::InFlight> X11WindowCapture::sendCapture(Waiting& waiting,
                                                                        xcb_xfixes_region_t undrawn) {
    const Extensions& ext = extensions();
    const X11FrameWindow& frame = waiting.frame;
    auto format = ext.formats.find(frame.visual);
    if (format == ext.formats.end() || frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    X11Connection& x = desktop_.requests();
    xcb_connection_t* c = x.xcb();
    const PixelSize size = waiting.size;
    // Past the checks that can refuse, so the completion may be moved out of `waiting` now.
    InFlight flight{size, std::move(waiting.completion), {}, {}};

    const xcb_pixmap_t contents = xcb_generate_id(c);
    // Reading `scaled` succeeds even when an earlier step failed, and would return undefined
    // pixels. The sequence numbers of the steps that can fail are therefore kept for collect() to
    // check once the image is in.
    flight.checked.push_back(xcb_composite_name_window_pixmap_checked(c, frame.window, contents).sequence);
    const xcb_render_picture_t source = xcb_generate_id(c);
    // Edge pixels repeat outward, so the filter does not blend the border with transparency.
    const std::uint32_t pad = XCB_RENDER_REPEAT_PAD;
    flight.checked.push_back(
        xcb_render_create_picture_checked(c, source, contents, format->second, XCB_RENDER_CP_REPEAT, &pad)
            .sequence);
    // The transform maps the scaled picture's points back into the window's.
    const xcb_render_transform_t transform{fixed(static_cast<double>(frame.width) / size.width),
                                           0,
                                           0,
                                           0,
                                           fixed(static_cast<double>(frame.height) / size.height),
                                           0,
                                           0,
                                           0,
                                           fixed(1)};
    // For a frame 800 wide scaled to 200 the x factor is 4, or 262144 in fixed point, so target x
    // 50 samples the frame around x 200.
    xcb_render_set_picture_transform(c, source, transform);
    xcb_render_set_picture_filter(c, source, static_cast<std::uint16_t>(sizeof filter - 1), filter, 0,
                                  nullptr);
    // Without a mask the whole frame is copied, so the extra requests are made only for a shaped
    // frame or one with undrawn parts.
    const xcb_render_picture_t mask =
        waiting.shaped || undrawn != XCB_NONE ? sendMask(frame, undrawn, transform) : XCB_NONE;

    const xcb_pixmap_t scaled = xcb_generate_id(c);
    xcb_create_pixmap(c, 32, scaled, x.root(), static_cast<std::uint16_t>(size.width),
                      static_cast<std::uint16_t>(size.height));
    const xcb_render_picture_t target = xcb_generate_id(c);
    xcb_render_create_picture(c, target, scaled, ext.argb32, 0, nullptr);
    // The source operator replaces the target, so pixels the mask excludes come out transparent
    // instead of keeping the new pixmap's undefined contents.
    flight.checked.push_back(xcb_render_composite_checked(c, XCB_RENDER_PICT_OP_SRC, source, mask, target, 0,
                                                          0, 0, 0, 0, 0,
                                                          static_cast<std::uint16_t>(size.width),
                                                          static_cast<std::uint16_t>(size.height))
                                 .sequence);
    flight.image =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, scaled, 0, 0, static_cast<std::uint16_t>(size.width),
                      static_cast<std::uint16_t>(size.height), ~0u);
    // These can be freed before the image has arrived: the server handles requests in order, so it
    // has read the pixmap by the time it sees them.
    xcb_render_free_picture(c, source);
    if (mask != XCB_NONE)
        xcb_render_free_picture(c, mask);
    xcb_render_free_picture(c, target);
    xcb_free_pixmap(c, contents);
    xcb_free_pixmap(c, scaled);
    return flight;
}

// Builds the alpha mask at the frame's full size and gives it the same transform and filter as the
// contents, so that both scale alike. The caller owns the returned picture and frees it.
xcb_render_picture_t X11WindowCapture::sendMask(const X11FrameWindow& frame, xcb_xfixes_region_t undrawn,
                                                const xcb_render_transform_t& transform) {
    xcb_connection_t* c = desktop_.requests().xcb();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 8, pixmap, desktop_.requests().root(), static_cast<std::uint16_t>(frame.width),
                      static_cast<std::uint16_t>(frame.height));
    const xcb_render_picture_t mask = xcb_generate_id(c);
    const std::uint32_t pad = XCB_RENDER_REPEAT_PAD;
    xcb_render_create_picture(c, mask, pixmap, extensions().a8, XCB_RENDER_CP_REPEAT, &pad);
    // Only the id is given up here; the picture keeps the pixmap's storage alive until it is freed
    // itself.
    xcb_free_pixmap(c, pixmap);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(frame.width),
                              static_cast<std::uint16_t>(frame.height)};
    // A new pixmap's contents are undefined, so it is cleared to transparent before the opaque
    // part is drawn.
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, mask, xcb_render_color_t{0, 0, 0, 0}, 1, &all);
    // Opaque where the frame shows its own: its shape, less what it has not drawn. The regions are in the
    // window's coordinates, whose origin lies inside the border; the pixmap's at its outer corner. A
    // window gone meanwhile leaves the mask unclipped; its capture fails anyway.
    const xcb_xfixes_region_t own = xcb_generate_id(c);
    // Sent as checked and then discarded, so that an error from a window that has gone is
    // swallowed and does not turn up among the connection's events.
    xcb_discard_reply(
        c,
        xcb_xfixes_create_region_from_window_checked(c, own, frame.window, XCB_SHAPE_SK_BOUNDING).sequence);
    // The result replaces `own`; `undrawn` is only read and stays with the redirection it came
    // from.
    if (undrawn != XCB_NONE)
        xcb_discard_reply(c, xcb_xfixes_subtract_region_checked(c, own, undrawn, own).sequence);
    // The border is added as the clip's origin: with a border of 2, the region's point (-2, -2)
    // lands on the pixmap's (0, 0).
    xcb_discard_reply(c, xcb_xfixes_set_picture_clip_region_checked(c, mask, own,
                                                                    static_cast<std::int16_t>(frame.border),
                                                                    static_cast<std::int16_t>(frame.border))
                             .sequence);
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, mask, xcb_render_color_t{0, 0, 0, 0xFFFF}, 1, &all);
    // The clip was meant for the fill above alone, so it is removed before the mask takes part in
    // the composite.
    xcb_xfixes_set_picture_clip_region(c, mask, XCB_NONE, 0, 0);
    xcb_discard_reply(c, xcb_xfixes_destroy_region_checked(c, own).sequence);
    xcb_render_set_picture_transform(c, mask, transform);
    xcb_render_set_picture_filter(c, mask, static_cast<std::uint16_t>(sizeof filter - 1), filter, 0, nullptr);
    return mask;
}

void X11WindowCapture::collectSoon() {
    runOnce(collectTimer_, collectEvery, &X11WindowCapture::collect);
}

void X11WindowCapture::collect() {
    X11Connection& x = desktop_.requests();
    std::vector<std::pair<std::function<void(std::optional<WindowImage>)>, std::optional<WindowImage>>> done;
    if (x.broken()) {
        // No reply will come over a broken connection, so all captures in flight end without an
        // image.
        for (InFlight& flight : inFlight_)
            done.emplace_back(std::move(flight.completion), std::nullopt);
        inFlight_.clear();
    }
    // Replies come in the order the requests went: the first one missing means the rest are too.
    std::size_t finished = 0;
    for (; finished < inFlight_.size(); ++finished) {
        InFlight& flight = inFlight_[finished];
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(x.xcb(), flight.image.sequence, &reply, &error))
            break;
        XReply<xcb_get_image_reply_t> image(static_cast<xcb_get_image_reply_t*>(reply));
        std::free(error);
        std::optional<WindowImage> result;
        // The checked requests went before the image request, so their answers are already in and
        // can be polled without waiting. An image is decoded only if none of them failed.
        if (image && !anyFailed(x.xcb(), flight.checked))
            result = decode(*image, flight.size, x);
        done.emplace_back(std::move(flight.completion), std::move(result));
    }
    // The finished captures leave the list, and the timer is armed for the rest, before any
    // completion runs, since a completion may call back in or destroy this object.
    inFlight_.erase(inFlight_.begin(), inFlight_.begin() + static_cast<std::ptrdiff_t>(finished));
    if (!inFlight_.empty())
        collectSoon();
    WeakGuard alive = alive_.weak();
    for (auto& [completion, result] : done) {
        completion(std::move(result));
        // Nothing of the object may be touched after this point; results not yet handed over are
        // discarded with `done`.
        if (!alive)
            return;
    }
}

} // namespace quillmar
