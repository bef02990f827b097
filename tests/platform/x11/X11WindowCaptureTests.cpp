// Window images on the private server: covered windows show their own contents, unmapped ones none.

#include "X11LoopFixture.hpp"
#include "X11PaintingClient.hpp"
#include "X11ProtocolCount.hpp"

#include "platform/x11/X11FrameWindows.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <xcb/composite.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

std::optional<WindowImage> captureOn(Platform& bundle, QtLoop& loop, xcb_window_t window, PixelSize size) {
    std::optional<std::optional<WindowImage>> result;
    bundle.capture->capture(window, size,
                            [&](std::optional<WindowImage> image) { result = std::move(image); });
    EXPECT_FALSE(result) << "never inside the call";
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 3s));
    return result ? *result : std::nullopt;
}

// Three xlogo windows of distinct colours, each one covering part of the one before.
class X11Capture : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        if (HasFatalFailure())
            return;
        const char* colours[] = {"red", "green", "blue"};
        for (int i = 0; i < 3; ++i) {
            const std::string at =
                "500x400+" + std::to_string(100 + 150 * i) + "+" + std::to_string(100 + 100 * i);
            logos.push_back(std::make_unique<ExternalClient>(
                std::vector<std::string>{"xlogo", "-bg", colours[i], "-geometry", at}));
            // One at a time, so that each maps above the one before.
            ASSERT_TRUE(waitUntil([&] { return windowOf(logos.back()->pid()) != XCB_NONE; }));
        }
        red = windowOf(logos[0]->pid());
        // The manager frames them shortly after listing them.
        barrier();
    }

    xcb_window_t windowOf(pid_t pid) {
        for (xcb_window_t w : clientsTitled(*x, "xlogo"))
            if (auto info = readWindow(*x, w, X11Fields::identity | X11Fields::status);
                info && info->pid == pid && info->viewable)
                return w;
        return XCB_NONE;
    }

    std::optional<WindowImage> capture(xcb_window_t window, PixelSize size) {
        return captureOn(*bundle, *loop, window, size);
    }

    std::vector<std::unique_ptr<ExternalClient>> logos;
    xcb_window_t red = XCB_NONE;
};

// Shares of the image's pixels that are mostly red, green and blue, over the part of it right of and
// below `from` (fractions of the size).
std::map<char, double> colourShares(const WindowImage& image, double fromX, double fromY) {
    std::map<char, double> shares{{'r', 0}, {'g', 0}, {'b', 0}};
    int counted = 0;
    for (int y = static_cast<int>(image.height * fromY); y < image.height; ++y)
        for (int x = static_cast<int>(image.width * fromX); x < image.width; ++x) {
            const std::uint32_t p = image.pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ++counted;
            if (r > 200 && g < 80 && b < 80)
                ++shares['r'];
            else if (g > 100 && r < 80 && b < 80)
                ++shares['g'];
            else if (b > 200 && r < 80 && g < 80)
                ++shares['b'];
        }
    for (auto& [colour, share] : shares)
        share /= std::max(counted, 1);
    return shares;
}

TEST_F(X11Capture, ACoveredWindowShowsItsOwnContentsAtTheSizeAsked) {
    ASSERT_TRUE(bundle->capture->captureGranted());
    ASSERT_NE(red, XCB_NONE);

    // Unwatched: redirected only for the capture. Then watched, with time to redraw what was covered.
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "redirected for the capture only");
        std::optional<CaptureWatchToken> token;
        if (watched) {
            token = bundle->capture->watch({red, red});
            barrier();
            EXPECT_EQ(platform->capture().redirected().count(red), 1u);
        }
        auto image = capture(red, PixelSize{250, 210});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (PixelSize{250, 210}));
        EXPECT_GE(image->stride, 250 * 4);
        EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->stride / 4 * image->height));
        // The lower right of the red window lies under the green and the blue ones.
        auto shares = colourShares(*image, 0.5, 0.5);
        EXPECT_GT(shares['r'], 0.3) << "the window's own colour where others cover it";
        EXPECT_LT(shares['g'] + shares['b'], 0.01);
        if (token) {
            bundle->capture->unwatch(*token);
            bundle->capture->unwatch(*token);
            runPosted();
            EXPECT_TRUE(platform->capture().redirected().empty()) << "dropped with the last token";
        }
    }
}

TEST_F(X11Capture, UnmappedUnknownAndEmptyAsksGiveNoImage) {
    const xcb_window_t green = windowOf(logos[1]->pid()), blue = windowOf(logos[2]->pid());
    ASSERT_EQ(run({"xdotool", "windowminimize", std::to_string(green)}), 0);
    ASSERT_EQ(run({"xdotool", "set_desktop_for_window", std::to_string(blue), "1"}), 0);
    // Not every manager answers the barrier in order with what it does for another client's requests.
    for (xcb_window_t w : {green, blue})
        ASSERT_TRUE(waitUntil([&] {
            auto info = readWindow(*x, w, X11Fields::status);
            return info && !info->viewable;
        })) << "taken off the screen";
    barrier();
    const struct {
        const char* what;
        xcb_window_t window;
        PixelSize size;
    } cases[] = {
        {"minimized", green, {200, 160}},
        {"on another desktop", blue, {200, 160}},
        {"not a managed window", x->root(), {200, 160}},
        {"no such window", 0x7FFFFFF0, {200, 160}},
        {"an empty size", red, {0, 160}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(capture(c.window, c.size)) << c.what;
    EXPECT_TRUE(capture(red, {200, 160})) << "the others still capture";
}

TEST_F(X11Capture, ListsEveryManagedWindowWithTheWindowListsFrames) {
    ASSERT_EQ(run({"xdotool", "windowminimize", std::to_string(red)}), 0);
    barrier();
    std::optional<std::optional<std::vector<ShareableWindow>>> listed;
    bundle->capture->shareableWindows([&](auto windows) { listed = std::move(windows); });
    ASSERT_TRUE(loop->runUntil([&] { return listed.has_value(); }, 2s));
    ASSERT_TRUE(*listed);
    auto entries = bundle->windowList.copyWindowInfo(0);
    ASSERT_TRUE(entries);
    std::map<std::uint32_t, Rect> expected;
    for (const auto& e : *entries)
        expected[static_cast<std::uint32_t>(e.number.value_or(0))] = e.bounds.value_or(Rect{});
    std::map<std::uint32_t, Rect> got;
    for (const auto& w : **listed)
        got[w.number] = w.frame;
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(got.contains(red)) << "minimized windows are listed too";

    auto main = bundle->capture->mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(main->backingScale, 1);
}

// The pixels of that part of the screen.
std::vector<std::uint8_t> screenshot(xcb_connection_t* c, xcb_window_t root, const xcb_rectangle_t& part) {
    XReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, part.x, part.y, part.width, part.height, ~0u),
        nullptr));
    if (!image)
        return {};
    const std::uint8_t* data = xcb_get_image_data(image.get());
    return {data, data + xcb_get_image_data_length(image.get())};
}

// Clients that draw their windows themselves, as toolkits do, and a window of our own laid over them as the
// switcher's panel is: what the server showed there before a window was redirected is not the window's.
class X11CaptureOfDrawnWindows : public LoopTest {
protected:
    static constexpr std::uint32_t panelColour = 0xFF00FF;

    // Starts a client and waits until the screen shows its colour.
    xcb_window_t paint(const PaintingOptions& options) {
        painters.push_back(std::make_unique<PaintingClient>(options));
        xcb_window_t window = XCB_NONE;
        EXPECT_TRUE(waitUntil([&] {
            auto listed = clientsTitled(*x, options.title);
            window = listed.empty() ? XCB_NONE : listed.front();
            return window != XCB_NONE && screenPixel(options.x + options.width / 4,
                                                     options.y + options.height / 4) == options.colour;
        })) << options.title;
        return window;
    }

    // An override-redirect window of one colour over that part of the screen, mapped above the others.
    void cover(int left, int top, int width, int height) {
        xcb_connection_t* c = x->xcb();
        const xcb_window_t panel = xcb_generate_id(c);
        const std::uint32_t values[] = {panelColour, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, x->root(), static_cast<std::int16_t>(left),
                          static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, panel);
        barrier();
    }

    std::uint32_t screenPixel(int px, int py) {
        const std::vector<std::uint8_t> image = screenshot(
            x->xcb(), x->root(), {static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 1, 1});
        std::uint32_t pixel = 0;
        if (image.size() >= 4)
            std::memcpy(&pixel, image.data(), 4);
        return pixel & 0xFFFFFF;
    }

    std::optional<WindowImage> capture(xcb_window_t window, PixelSize size) {
        return captureOn(*bundle, *loop, window, size);
    }

    std::vector<std::unique_ptr<PaintingClient>> painters;
};

// The share of the image's pixels between `fromX` and `toX` (fractions of its width) that are opaque and
// within a few levels of that colour; with none, that are fully transparent.
double shareOf(const WindowImage& image, std::optional<std::uint32_t> rgb, double fromX = 0, double toX = 1) {
    int counted = 0, matching = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = static_cast<int>(image.width * fromX); x < static_cast<int>(image.width * toX); ++x) {
            const std::uint32_t p = image.pixel(x, y);
            ++counted;
            bool near = rgb ? (p >> 24) == 0xFF : p == 0;
            for (int shift : {0, 8, 16})
                near = near && (!rgb || std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                 static_cast<int>((*rgb >> shift) & 0xFF)) <= 8);
            matching += near;
        }
    return counted ? static_cast<double>(matching) / counted : 0;
}

TEST_F(X11CaptureOfDrawnWindows, ACoveredWindowShowsWhatItDrewNotWhatCoveredIt) {
    // It answers exposures late, as a busy application does.
    const xcb_window_t drawn = paint({.title = "Drawn",
                                      .x = 200,
                                      .y = 200,
                                      .width = 400,
                                      .height = 300,
                                      .colour = 0x00C000,
                                      .delay = 150ms});
    ASSERT_NE(drawn, XCB_NONE);
    // Over its right half and beyond.
    cover(400, 150, 700, 500);
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched from just before" : "redirected for the capture only");
        std::optional<CaptureWatchToken> token;
        if (watched)
            token = bundle->capture->watch({drawn});
        auto image = capture(drawn, PixelSize{205, 167});
        ASSERT_TRUE(image);
        EXPECT_GT(shareOf(*image, 0x00C000, 0.6), 0.8) << "its own colour where the panel lies over it";
        EXPECT_EQ(shareOf(*image, panelColour), 0) << "nothing of the panel";
        if (token)
            bundle->capture->unwatch(*token);
    }
}

TEST_F(X11CaptureOfDrawnWindows, ACoveredWindowShowsOnlyWhatItDrewOrTheServerPainted) {
    // Panels lie over the right half of all but "Alone".
    const struct {
        PaintingOptions client;
        // Another client redirects its frame before the panels map.
        bool keptByAnother;
        // Whether there is an image, and whether its right edge shows the window's colour or nothing.
        bool image;
        bool rightEdge;
        const char* what;
    } cases[] = {
        {{.title = "Never Again", .x = 200, .y = 100, .colour = 0x00C000, .repaints = false},
         false,
         false,
         false,
         "it never draws what lay under the panel"},
        {{.title = "Alone", .x = 1000, .y = 100, .colour = 0x0000C0, .repaints = false},
         false,
         true,
         true,
         "nothing covers it: it is whole without drawing again"},
        {{.title = "Background",
          .x = 200,
          .y = 450,
          .colour = 0xC0C000,
          .repaints = false,
          .background = true},
         false,
         true,
         true,
         "the server paints its background where it was covered, as it does for many clients"},
        {{.title = "Partly", .x = 200, .y = 760, .height = 250, .colour = 0x00C0C0, .fills = 0.75},
         false,
         true,
         false,
         "it draws only part of its window: the rest is left out"},
        {{.title = "Kept", .x = 1000, .y = 450, .colour = 0xC000C0, .repaints = false},
         true,
         true,
         true,
         "another client keeps its frame redirected: the pixmap holds what it drew"},
    };
    std::vector<xcb_window_t> windows;
    for (const auto& c : cases) {
        windows.push_back(paint(c.client));
        if (auto frame = readFrameWindows(*x, {windows.back()}).front(); frame && c.keptByAnother)
            xcb_composite_redirect_window(x->xcb(), frame->window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    cover(400, 50, 400, 1000);
    cover(1200, 480, 400, 400);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.client.title);
        ASSERT_NE(windows[i], XCB_NONE);
        auto image = capture(windows[i], {205, 167});
        ASSERT_EQ(image.has_value(), c.image) << c.what;
        if (!image)
            continue;
        EXPECT_GT(shareOf(*image, c.client.colour, 0, 0.5), 0.7) << c.what;
        const std::optional<std::uint32_t> edge = c.rightEdge ? std::optional(c.client.colour) : std::nullopt;
        EXPECT_GT(shareOf(*image, edge, 0.9), 0.7) << c.what;
        EXPECT_EQ(shareOf(*image, panelColour), 0);
    }
}

TEST_F(X11CaptureOfDrawnWindows, WhatAClientDrawsAtOnceAfterTheRedirectionCounts) {
    // The client answers the exposure its redirection brings at once or late, and fills all or part of
    // its window, in that window or in one inside it; the panel lies over the right half of each. The
    // server may take the client's drawing between any two of the redirection's own requests, which
    // happens by chance (so each is captured many times over), or is made to happen: the capture's
    // connection waits after the client's redirection, before the frame's, and the server handles the
    // client's drawing then.
    const struct {
        std::chrono::milliseconds delay;
        double fills;
        bool betweenTheRedirections;
        bool inChild = false;
    } cases[] = {{0ms, 1, false}, {0ms, 0.75, false}, {150ms, 1, false},      {150ms, 0.75, false},
                 {0ms, 1, true},  {0ms, 0.75, true},  {0ms, 0.75, true, true}};
    // The forced cases in a column of their own.
    std::vector<xcb_window_t> windows;
    int row[2] = {0, 0};
    for (const auto& c : cases) {
        const int column = c.betweenTheRedirections ? 1 : 0;
        windows.push_back(paint({.title = "Redraws " + std::to_string(windows.size()),
                                 .x = 200 + 800 * column,
                                 .y = 40 + 260 * row[column]++,
                                 .width = 400,
                                 .height = 220,
                                 .colour = 0x00C0C0,
                                 .delay = c.delay,
                                 .fills = c.fills,
                                 .inChild = c.inChild}));
    }
    cover(400, 0, 400, 1080);
    cover(1200, 0, 400, 1080);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "answers after " << c.delay.count() << " ms, fills " << c.fills
                                        << (c.inChild ? " of a window inside" : "")
                                        << (c.betweenTheRedirections ? ", between the redirections" : ""));
        ASSERT_NE(windows[i], XCB_NONE);
        const int rounds = c.betweenTheRedirections ? 2 : 10;
        int missing = 0;
        for (int round = 0; round < rounds; ++round) {
            if (c.betweenTheRedirections)
                pauseAfterWindowRequest(&xcb_composite_id, XCB_COMPOSITE_REDIRECT_WINDOW, windows[i], 300ms);
            auto image = capture(windows[i], {205, 113});
            if (!image) {
                ++missing;
                continue;
            }
            EXPECT_GT(shareOf(*image, 0x00C0C0, 0, 0.5), 0.7);
            const std::optional<std::uint32_t> edge = c.fills == 1 ? std::optional(0x00C0C0u) : std::nullopt;
            EXPECT_GT(shareOf(*image, edge, 0.9), 0.7) << "its colour where it drew, nothing where not";
            EXPECT_EQ(shareOf(*image, panelColour), 0);
        }
        EXPECT_EQ(missing, 0) << "of " << rounds
                              << " captures: what it drew went with the frame's redirection";
    }
}

// Asks the server where the focus is and waits for the answer.
void askFocus(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Another client asking the server a question over and over on a thread of its own, as a video player
// does, and noting its longest wait for an answer from its first answer on, which it has on creation.
class AnotherClient {
public:
    // `ask` asks one question on the client's connection and waits for its answer.
    explicit AnotherClient(std::function<void(xcb_connection_t*)> ask = askFocus)
        : ask_(std::move(ask)), thread_([this] { askOverAndOver(); }) {
        while (!asking_)
            std::this_thread::yield();
    }
    ~AnotherClient() { stop(); }
    AnotherClient(const AnotherClient&) = delete;
    AnotherClient& operator=(const AnotherClient&) = delete;

    // Stops asking, and tells the longest wait.
    std::chrono::steady_clock::duration stop() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        return longest_;
    }

private:
    void askOverAndOver() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        std::optional<std::chrono::steady_clock::time_point> last;
        while (!stopping_ && !xcb_connection_has_error(c)) {
            ask_(c);
            const auto now = std::chrono::steady_clock::now();
            if (last)
                longest_ = std::max(longest_, now - *last);
            last = now;
            asking_ = true;
        }
        asking_ = true;
        xcb_disconnect(c);
    }

    std::function<void(xcb_connection_t*)> ask_;
    std::atomic<bool> asking_{false};
    std::atomic<bool> stopping_{false};
    std::chrono::steady_clock::duration longest_{};
    std::thread thread_;
};

TEST_F(X11CaptureOfDrawnWindows, NoOtherClientWaitsOnARedirection) {
    // The capture's connection stops sending after the client's redirection, as the program does when it
    // is stopped there: the server goes on serving other clients meanwhile.
    const xcb_window_t window = paint(
        {.title = "Stopped Between", .x = 200, .y = 200, .width = 400, .height = 300, .colour = 0x00C0C0});
    ASSERT_NE(window, XCB_NONE);
    cover(400, 150, 700, 500);
    AnotherClient other;
    // Long beside what a loaded machine keeps a thread waiting.
    constexpr auto pause = 1500ms;
    pauseAfterWindowRequest(&xcb_composite_id, XCB_COMPOSITE_REDIRECT_WINDOW, window, pause);
    EXPECT_TRUE(capture(window, {205, 167}));
    EXPECT_LT(other.stop(), pause / 2) << "the other client waited out the pause";
}

TEST_F(X11CaptureOfDrawnWindows, NothingOfACaptureShowsOnScreen) {
    // The screen over a covered window and what covers it is taken over and over while the window is
    // captured; the capture's connection waits once its window that has the hidden parts exposed again is
    // mapped, before it is taken away.
    const xcb_window_t window = paint({.title = "Watched",
                                       .x = 200,
                                       .y = 200,
                                       .width = 400,
                                       .height = 300,
                                       .colour = 0x00C0C0,
                                       .delay = 100ms});
    ASSERT_NE(window, XCB_NONE);
    cover(400, 150, 700, 500);
    // The client's frame, and what covers it beside.
    const xcb_rectangle_t part{150, 120, 500, 420};
    const std::vector<std::uint8_t> before = screenshot(x->xcb(), x->root(), part);
    ASSERT_FALSE(before.empty());
    std::atomic<int> taken = 0, changed = 0;
    AnotherClient watching([&](xcb_connection_t* c) {
        ++taken;
        changed += screenshot(c, x->root(), part) != before;
    });
    pauseAfterWindowRequest(nullptr, XCB_MAP_WINDOW, XCB_NONE, 300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(capture(window, {205, 167}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "it waited with its window mapped";
    // Until the client's drawing again is surely over.
    std::this_thread::sleep_for(300ms);
    watching.stop();
    EXPECT_GE(taken, 3);
    EXPECT_EQ(changed, 0) << "of " << taken << " screenshots differ from the screen before";
}

TEST_F(X11CaptureOfDrawnWindows, AShapedWindowIsTransparentOutsideItsShape) {
    const xcb_window_t shaped = paint({.title = "Shaped",
                                       .x = 300,
                                       .y = 300,
                                       .width = 400,
                                       .height = 300,
                                       .colour = 0xC00000,
                                       .shaped = true});
    ASSERT_NE(shaped, XCB_NONE);
    auto image = capture(shaped, {205, 167});
    ASSERT_TRUE(image);
    // The lower right quarter of the client is not part of it; the upper left is.
    const std::uint32_t outside = image->pixel(image->width * 17 / 20, image->height * 17 / 20);
    const std::uint32_t inside = image->pixel(image->width / 4, image->height * 2 / 5);
    EXPECT_EQ(outside, 0u) << std::hex << outside;
    EXPECT_EQ(inside, 0xFFC00000u) << std::hex << inside;
}

} // namespace
} // namespace quillmar
