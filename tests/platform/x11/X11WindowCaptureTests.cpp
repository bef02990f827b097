// Window images on the private server: covered windows show their own contents, unmapped ones none.

#include "X11LoopFixture.hpp"

#include "platform/x11/X11WindowInfo.hpp"

#include <map>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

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
        std::optional<std::optional<WindowImage>> result;
        bundle->capture->capture(window, size,
                                 [&](std::optional<WindowImage> image) { result = std::move(image); });
        EXPECT_FALSE(result) << "never inside the call";
        EXPECT_TRUE(loop->runUntil([&] { return result.has_value(); }, 3s));
        return result ? *result : std::nullopt;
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

} // namespace
} // namespace quillmar
