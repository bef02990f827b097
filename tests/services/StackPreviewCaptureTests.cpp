/*
 * Checks how a stack preview gets its picture: the pixel size to ask for, and the capture that
 * looks a window up by number, requests its image and refuses unusable ones. The size test is
 * plain arithmetic on a frame, a width limit and the main screen's scale. The capture tests run
 * the call to its end over simulated windows, with switches that make single steps fail.
 */
#include "platform/sim/SimWindowCapture.hpp"
#include "platform/sim/SimWindowList.hpp"
#include "services/StackPreviewCapture.hpp"
#include "support/SimFixture.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// The width is limited to 720 points first, the height follows in proportion, and the scale is
// applied after that: 1200 by 500 becomes 720 by 300, then 1440 by 600. Narrower windows are not
// enlarged to the limit. Without a main screen the scale is 2.
TEST(StackPreviewCapture, SizesFollowTheWidthLimitAndTheMainScreensScale) {
    struct Case {
        Rect frame;
        std::optional<CaptureScreen> main;
        PixelSize expected;
    };
    const CaptureScreen retina{Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 2};
    const CaptureScreen blurred{Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 0.5};
    const Case cases[] = {
        {Rect(0, 0, 1200, 500), retina, {1440, 600}}, // 720 wide: height × 0.6, doubled
        {Rect(0, 0, 300, 200), retina, {600, 400}},   // narrower than the limit: its own size, doubled
        {Rect(0, 0, 300, 200), std::nullopt, {600, 400}},
        {Rect(0, 0, 300, 200), blurred, {300, 200}},                   // a scale below 1 counts as 1
        {Rect(0, 0, 1000, 333), CaptureScreen{{}, {}, 1}, {720, 239}}, // 239.76 truncated
        {Rect(0, 0, 0, 300), retina, {0, 0}},                          // no width, no pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.frame.width()) + " × " +
                     ::testing::PrintToString(c.frame.height()));
        EXPECT_EQ(StackPreview::captureSize(c.frame, StackPreview::captureWidth,
                                            StackPreview::captureScale(c.main)),
                  c.expected);
    }
    // An infinite height has no pixel count and gives 0, while the width stays as it is.
    EXPECT_EQ(StackPreview::captureSize(Rect(0, 0, 300, std::numeric_limits<double>::infinity()), 720, 1),
              (PixelSize{300, 0}));
}

struct StackPreviewCaptureTest : ::testing::Test, SimFixture {
    SimWindowCapture platform{loop, desktop};

    // Answers the window's number, by which a capture looks it up.
    std::uint32_t openWindow(Rect frame) {
        desktop.addApplication(SimApplication{.pid = 9});
        return SimWindowList::windowNumber(desktop.openWindow(9, SimWindow{.frame = frame}));
    }
};

TEST_F(StackPreviewCaptureTest, AsksForTheListedWindowAtItsCaptureSize) {
    const auto number = openWindow(Rect(0, 0, 1200, 500));
    platform.main = CaptureScreen{Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 2};
    // The colour ties the captured image to this window.
    platform.setColour(number, 0xFF00FF00u);
    const auto image = run(StackPreview::capture(platform, number, 720));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (PixelSize{1440, 600}));
    EXPECT_EQ(image->pixel(0, 0), 0xFF00FF00u);
}

TEST_F(StackPreviewCaptureTest, AnswersNothingOnEveryFailure) {
    const auto number = openWindow(Rect(0, 0, 400, 300));
    EXPECT_FALSE(run(StackPreview::capture(platform, number + 1, 720))) << "a window no list has";
    // An unknown number ends at the lookup, before an image is requested.
    EXPECT_TRUE(platform.captures().empty());
    platform.listFails = true;
    EXPECT_FALSE(run(StackPreview::capture(platform, number, 720)));
    // Each switch is turned back before the next step, so that one failure cannot hide another.
    platform.listFails = false;
    platform.captureFails = true;
    EXPECT_FALSE(run(StackPreview::capture(platform, number, 720)));
    platform.captureFails = false;

    WindowImage transparent = WindowImage::filled({4, 4}, 0);
    platform.setImage(number, transparent);
    EXPECT_FALSE(run(StackPreview::capture(platform, number, 720))) << "an empty capture is no image";
    // Leaves 15 pixels for a 4 by 4 image. The first one is made opaque so that the image no
    // longer counts as empty and only the wrong count can refuse it.
    transparent.pixels.pop_back();
    transparent.pixels.front() = 0xFF000000u;
    platform.setImage(number, transparent);
    EXPECT_FALSE(run(StackPreview::capture(platform, number, 720))) << "rows that do not fit their pixels";
    // The colour channels are 0 but alpha is full, so emptiness cannot be judged by colour alone.
    platform.setImage(number, WindowImage::filled({4, 4}, 0xFF000000u));
    EXPECT_TRUE(run(StackPreview::capture(platform, number, 720))) << "opaque black is an image";
}

} // namespace
} // namespace quillmar::testing
