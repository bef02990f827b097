/*
 * Checks the functions that decide which stacked window the pointer means. The reveal picks the
 * strip of a member that counts as its header, the strip test says whether a point lies in it, and
 * the fallback combines this with the list of visible windows to name one member. A further
 * function finds the windows that cover a target. They take their input as arguments, so no
 * desktop or loop is needed.
 */
#include "services/StackHoverTarget.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

using TilingEngine::StackReveal;
using WindowServer::VisibleWindow;

// The top strip is 56 points high and ends before y 156; the left strip is 44 wide and ends before
// x 144. The diagonal joins a 56-point top strip with a left strip of only 32 points. At y 350
// just the left part can match, so x 131.9 is inside and 132 is not.
TEST(StackHoverTarget, StripsAreHalfOpenFramesWithStrictBounds) {
    const Rect frame(100, 100, 400, 300);
    struct Case {
        Point point;
        StackReveal reveal;
        bool inside;
    };
    const Case cases[] = {
        {{300, 155.9}, StackReveal::top, true},      {{300, 156}, StackReveal::top, false},
        {{300, 160}, StackReveal::top, false},       {{100, 100}, StackReveal::top, true},
        {{500, 120}, StackReveal::top, false}, // the right edge is outside
        {{99.9, 120}, StackReveal::top, false},      {{143.9, 350}, StackReveal::left, true},
        {{144, 350}, StackReveal::left, false},      {{300, 155.9}, StackReveal::diagonal, true},
        {{131.9, 350}, StackReveal::diagonal, true}, {{132, 350}, StackReveal::diagonal, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StackHoverTarget::isHeader(c.point, frame, c.reveal), c.inside)
            << c.point.x << "," << c.point.y << " reveal " << static_cast<int>(c.reveal);
}

// A height of 0 has no ratio to compare and gives the top reveal. An explicit mode ignores the
// area's shape, and a cascade overrides even an explicit mode.
TEST(StackHoverTarget, RevealFollowsTheModeAndTheAreasShape) {
    struct Case {
        StackRevealMode mode;
        Rect area;
        bool cascade;
        StackReveal reveal;
    };
    const Case cases[] = {
        {StackRevealMode::automatic, Rect(0, 0, 1600, 400), false, StackReveal::left},
        {StackRevealMode::automatic, Rect(0, 0, 1599, 400), false, StackReveal::top},
        {StackRevealMode::automatic, Rect(0, 0, 1600, 0), false, StackReveal::top},
        {StackRevealMode::top, Rect(0, 0, 1600, 100), false, StackReveal::top},
        {StackRevealMode::left, Rect(0, 0, 100, 1600), false, StackReveal::left},
        {StackRevealMode::left, Rect(0, 0, 1600, 400), true, StackReveal::diagonal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StackHoverTarget::reveal(c.mode, c.area, c.cascade), c.reveal) << c.area.width();
}

// The tag becomes the first byte of the identifier, which keeps two windows of one process
// distinct.
ManagedWindow window(std::int32_t pid, Rect frame, std::uint8_t tag = 0) {
    UUID::Bytes bytes{};
    bytes[0] = tag;
    return ManagedWindow{.id = WindowID{pid, UUID(bytes)}, .frame = frame, .movable = true};
}

// The first member is 6 points off in x, y, width and height at once, so the tolerance applies to
// each value and includes 6. When two members match, the answer is none rather than either of
// them.
TEST(StackHoverTarget, FallbackAnswersTheOneMemberMatchingTheFrontWindowUnderThePoint) {
    const Point at{300, 120};
    const VisibleWindow panel{1, 99, Rect(0, 0, 1440, 900), 3, "", true};
    const VisibleWindow front{2, 7, Rect(100, 100, 400, 300), 0, "", true};
    const auto top = [](const WindowID&) { return StackReveal::top; };
    const auto left = [](const WindowID&) { return StackReveal::left; };
    struct Case {
        const char* name;
        std::vector<ManagedWindow> members;
        // A plain function pointer, made from a captureless lambda by the unary plus. The two
        // lambdas have different types and could not share this field otherwise.
        decltype(+top) reveal;
        bool found;
    };
    const Case cases[] = {
        {"a member 6 points off", {window(7, Rect(106, 94, 406, 294))}, +top, true},
        {"a member 6.5 points off", {window(7, Rect(106.5, 100, 400, 300))}, +top, false},
        {"another process's window", {window(8, Rect(100, 100, 400, 300))}, +top, false},
        {"the point outside the member's strip", {window(7, Rect(100, 100, 400, 300))}, +left, false},
        {"two candidates",
         {window(7, Rect(100, 100, 400, 300), 1), window(7, Rect(101, 100, 400, 300), 2)},
         +top,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = StackHoverTarget::resolve(at, {panel, front}, c.members, c.reveal);
        ASSERT_EQ(hit.has_value(), c.found);
        if (hit) {
            EXPECT_EQ(hit->window.id, c.members[0].id);
            EXPECT_EQ(hit->entry, front) << "the higher layer is passed over";
        }
    }
    // Only the panel lies under this point, and it does not stand in for an ordinary window.
    EXPECT_FALSE(StackHoverTarget::resolve({50, 50}, {panel, front}, cases[0].members, top));
}

// The list runs from front to back, so entries after the target do not count. The panel overlaps
// the target but is on layer 25, and `beside` starts at x 500, where the target ends, so the two
// merely touch.
TEST(StackHoverTarget, CoveringWindowsAreTheOverlappingOrdinaryOnesInFront) {
    const VisibleWindow target{5, 1, Rect(100, 100, 400, 300), 0, "", true};
    const VisibleWindow covering{1, 2, Rect(300, 300, 400, 300), 0, "", true};
    const VisibleWindow panel{2, 3, Rect(100, 100, 50, 50), 25, "", true};
    const VisibleWindow beside{3, 2, Rect(500, 100, 100, 100), 0, "", true};
    const VisibleWindow behind{6, 2, Rect(100, 100, 400, 300), 0, "", true};
    using List = std::vector<VisibleWindow>;
    EXPECT_EQ(StackHoverTarget::coveringWindows(target, {}), List{});
    EXPECT_EQ(StackHoverTarget::coveringWindows(target, {target, covering}), List{});
    EXPECT_EQ(StackHoverTarget::coveringWindows(target, {covering, panel, beside, target, behind}),
              List{covering});
    EXPECT_EQ(StackHoverTarget::coveringWindows(target, {covering, behind}), (List{covering, behind}))
        << "absent from the list: every entry counts as in front";
}

} // namespace
} // namespace quillmar
