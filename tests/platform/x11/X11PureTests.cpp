// The parts of the backend that need no server: usable areas, monitor identifiers, key translation, and
// what other clients write into their properties.

#include "platform/x11/X11Frame.hpp"
#include "platform/x11/X11KeyCodes.hpp"
#include "platform/x11/X11KeyRepeat.hpp"
#include "platform/x11/X11MonitorAreas.hpp"
#include "platform/x11/X11PassMemory.hpp"
#include "platform/x11/X11Stacking.hpp"
#include "platform/x11/X11Text.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Both ends are columns of the root and belong to the strut: 960 to 1919 is the right half of a
// root 1920 wide. The height is measured up from the root's bottom edge, not from a monitor's.
X11Strut bottomStrut(double height, double startX, double endX) {
    X11Strut s;
    s.bottom = height;
    s.bottomStartX = startX;
    s.bottomEndX = endX;
    return s;
}

// The same for the left edge, with the range running down the root's rows, its last row included.
X11Strut leftStrut(double width, double startY, double endY) {
    X11Strut s;
    s.left = width;
    s.leftStartY = startY;
    s.leftEndY = endY;
    return s;
}

// What a pass must read again of a followed window: the groups changed since they were read, by an
// event of its own or one for every window, and nothing read after that.
TEST(X11PassMemory, AskedAgainForExactlyWhatChangedSinceItWasRead) {
    using namespace X11Fields;
    // `after` runs on a memory in which windows 7 and 8 are both fully read; `missing` is the set
    // of groups that must then be stale for window 7.
    struct Case {
        const char* name;
        std::function<void(X11PassMemory&)> after;
        unsigned missing;
    };
    const std::vector<Case> cases = {
        {"nothing happened", [](X11PassMemory&) {}, 0},
        {"its title changed", [](X11PassMemory& m) { m.changed(7, title); }, title},
        {"another window changed", [](X11PassMemory& m) { m.changed(8, all); }, 0},
        {"every window's status changed", [](X11PassMemory& m) { m.changedAll(status); }, status},
        {"forgotten", [](X11PassMemory& m) { m.clear(); }, all},
        {"forgotten, then read again",
         [](X11PassMemory& m) {
             // Clearing keeps window 7 followed but makes all its groups stale, so the lookup
             // below still finds an entry. Learning two groups then takes just those two off the
             // missing set.
             m.clear();
             X11WindowInfo info;
             info.window = 7;
             m.learnt(info, geometry | title);
         },
         all & ~(geometry | title)},
        {"read, then every window changed",
         [](X11PassMemory& m) {
             X11WindowInfo info;
             info.window = 7;
             // Status is current here already; what matters is the order, since a change after the
             // read makes it stale again, together with naming.
             m.learnt(info, status);
             m.changedAll(status | naming);
         },
         status | naming},
    };
    for (const Case& c : cases) {
        X11PassMemory memory;
        X11WindowInfo info;
        info.window = 7;
        // Following with `all` marks each group as read, so whatever is missing later comes from
        // the case's own step.
        memory.follow(info, all);
        X11WindowInfo other;
        other.window = 8;
        memory.follow(other, all);
        const auto before = memory.changeCount(7);
        c.after(memory);
        unsigned missing = 0;
        // One call gives both answers: the entry as its result and the stale groups through
        // `missing`.
        ASSERT_NE(memory.window(7, missing), nullptr) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        // Whatever made a group stale moves the count; nothing else does.
        EXPECT_EQ(memory.changeCount(7) != before, c.missing != 0) << c.name;
    }
}

// A frame read again while it was held as current counts as a change only when it was found elsewhere:
// then the event that tells is still on its way, or none was sent.
TEST(X11PassMemory, AFrameReadAgainElsewhereCountsAsAChange) {
    // `client` is the frame found by the second read, and `moves` whether the change count must
    // differ after it.
    struct Case {
        const char* name;
        Rect client;
        bool moves;
    };
    for (const Case& c : {Case{"where it was", Rect(10, 20, 300, 200), false},
                          Case{"elsewhere", Rect(50, 20, 300, 200), true}}) {
        X11PassMemory memory;
        X11WindowInfo info;
        info.window = 7;
        info.client = Rect(10, 20, 300, 200);
        memory.follow(info, X11Fields::all);
        const auto before = memory.changeCount(7);
        X11WindowInfo read = info;
        read.client = c.client;
        // No event marked the geometry stale before this, so the count can move only because
        // learnt compares the new frame with the held one: x goes from 10 to 50 in the second case
        // and stays at 10 in the first.
        memory.learnt(read, X11Fields::geometry);
        EXPECT_EQ(memory.changeCount(7) != before, c.moves) << c.name;
        unsigned missing = 0;
        ASSERT_NE(memory.window(7, missing), nullptr) << c.name;
        // The newly read frame replaces the held one in both cases, and the geometry stays
        // current: a change found by reading needs no further read.
        EXPECT_EQ(memory.window(7, missing)->client, c.client) << c.name;
        EXPECT_EQ(missing, 0u) << c.name;
    }
}

// Front to back is the order of the frames among the root's children (bottom to top), not the order the
// manager lists its clients in.
TEST(X11Stacking, ClientsRunFrontToBackByTheirFramesShownOnesFirst) {
    // Frames 10, 20, 30, 40 from the bottom; client 4 is its own top level.
    const std::vector<xcb_window_t> children = {10, 20, 30, 40, 4, 50};
    // Each client is its window, its top level among the root's children, and whether it is shown;
    // the clients stand in the order the manager lists them.
    struct Case {
        const char* name;
        std::vector<X11StackedClient> clients;
        std::vector<xcb_window_t> frontToBack;
    };
    // In the first case the top levels from the top are 4, 30, 20 and 10, which gives clients 4,
    // 2, 3, 1. In the second the shown clients 2 (in 30) and 4 (in 20) come first, then the hidden
    // 3 (in 40) and 1 (in 10), although 40 lies above both shown frames. In the third, clients 1
    // and 3 have no known place and so follow even the hidden client 4.
    const std::vector<Case> cases = {
        {"the frames' order, whatever the list's",
         {{1, 10, true}, {2, 30, true}, {3, 20, true}, {4, 4, true}},
         {4, 2, 3, 1}},
        {"hidden ones after the shown, in the server's order",
         {{1, 10, false}, {2, 30, true}, {3, 40, false}, {4, 20, true}},
         {2, 4, 3, 1}},
        {"a frame not among the children: last, in the list's order",
         {{1, 99, true}, {2, 10, true}, {3, XCB_NONE, true}, {4, 20, false}},
         {2, 4, 1, 3}},
        {"tabs in one frame keep the list's order", {{1, 30, true}, {2, 30, true}, {3, 10, true}}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontToBack(children, c.clients), c.frontToBack) << c.name;
}

// The root's children read once stay true until an event may have restacked them: a configure event
// that names the place a child already holds (a move, a resize) keeps them.
TEST(X11PassMemory, TheRootsChildrenAreReadAgainOnlyAfterARestack) {
    // `children` is what the memory must still hold after the event; no value means the order is
    // unknown and the root has to be asked again.
    struct Case {
        const char* name;
        std::function<void(X11PassMemory&)> event;
        std::optional<std::vector<xcb_window_t>> children;
    };
    // The second argument of childConfigured is the sibling directly below, XCB_NONE for the
    // bottom place. With 10, 20, 30 held, 20 above 10 agrees and the list stays, while 10 above 30
    // contradicts it and the list is dropped instead of being reordered. Creation and destruction
    // can be applied without a read: a new window goes on top, one already listed is not added
    // twice, and a destroyed one is taken out.
    const std::vector<Case> cases = {
        {"moved in place", [](X11PassMemory& m) { m.childConfigured(20, 10); },
         std::vector<xcb_window_t>{10, 20, 30}},
        {"the bottom one moved in place", [](X11PassMemory& m) { m.childConfigured(10, XCB_NONE); },
         std::vector<xcb_window_t>{10, 20, 30}},
        {"raised", [](X11PassMemory& m) { m.childConfigured(10, 30); }, std::nullopt},
        {"lowered", [](X11PassMemory& m) { m.childConfigured(30, XCB_NONE); }, std::nullopt},
        {"one the read did not see", [](X11PassMemory& m) { m.childConfigured(40, 30); }, std::nullopt},
        {"created: on top", [](X11PassMemory& m) { m.childCreated(40); },
         std::vector<xcb_window_t>{10, 20, 30, 40}},
        {"created before the read", [](X11PassMemory& m) { m.childCreated(20); },
         std::vector<xcb_window_t>{10, 20, 30}},
        {"destroyed", [](X11PassMemory& m) { m.destroyed(20); }, std::vector<xcb_window_t>{10, 30}},
        {"reparented or circulated", [](X11PassMemory& m) { m.childrenChanged(); }, std::nullopt},
        {"forgotten", [](X11PassMemory& m) { m.clear(); }, std::nullopt},
        {"the root's properties changed", [](X11PassMemory& m) { m.rootChanged(); },
         std::vector<xcb_window_t>{10, 20, 30}},
    };
    for (const Case& c : cases) {
        X11PassMemory memory;
        memory.learntRootChildren({10, 20, 30});
        c.event(memory);
        EXPECT_EQ(memory.rootChildren(), c.children) << c.name;
    }
}

// Where a followed client lies holds until it or a window holding it is reparented.
TEST(X11PassMemory, AClientsTopLevelIsKeptUntilItIsReparented) {
    X11PassMemory memory;
    X11WindowInfo info;
    info.window = 7;
    memory.follow(info, X11Fields::all);
    memory.learntTopLevel(7, 70);
    // Window 8 was not followed, so this must leave nothing behind.
    memory.learntTopLevel(8, 80);
    EXPECT_EQ(memory.topLevel(7), 70u);
    EXPECT_EQ(memory.topLevel(8), std::nullopt) << "a window nobody follows";
    memory.changed(7, X11Fields::all);
    EXPECT_EQ(memory.topLevel(7), 70u) << "its properties say nothing of its parent";
    memory.reparented(7);
    EXPECT_EQ(memory.topLevel(7), std::nullopt);
    memory.learntTopLevel(7, 71);
    // Following starts the entry over: the top level 71 learnt just before is dropped even though
    // all property groups are handed over as read.
    memory.follow(info, X11Fields::all);
    EXPECT_EQ(memory.topLevel(7), std::nullopt) << "followed anew";
}

TEST(X11UsableArea, StrutsShrinkOnlyTheMonitorsTheyOverlap) {
    const Size root{1920, 1080};
    // Two halves of one root, side by side: columns 0 to 959 and 960 to 1919.
    const Rect left(0, 0, 960, 1080), right(960, 0, 960, 1080);
    struct Case {
        const char* name;
        Rect monitor;
        std::vector<X11Strut> struts;
        Rect expected;
    };
    // A strut cuts a monitor's whole edge as soon as their ranges overlap: the left panel covers
    // rows 0 to 539 only, yet the area becomes 910 wide over the full height. Struts on one edge
    // do not add up: docks of 40 and 60 leave 1080 - 60 = 1020 rows, not 980.
    const std::vector<Case> cases = {
        {"no struts", left, {}, left},
        {"bottom dock on the right monitor leaves the left one whole",
         left,
         {bottomStrut(40, 960, 1919)},
         left},
        {"bottom dock on the right monitor", right, {bottomStrut(40, 960, 1919)}, Rect(960, 0, 960, 1040)},
        {"a panel along the whole bottom edge", left, {bottomStrut(30, 0, 1919)}, Rect(0, 0, 960, 1050)},
        {"left panel over the upper half only", left, {leftStrut(50, 0, 539)}, Rect(50, 0, 910, 1080)},
        {"left panel does not reach the right monitor", right, {leftStrut(50, 0, 1079)}, right},
        {"the larger of two docks on one edge wins",
         right,
         {bottomStrut(40, 960, 1919), bottomStrut(60, 1000, 1200)},
         Rect(960, 0, 960, 1020)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usableArea(c.monitor, c.struts, root), c.expected) << c.name;
}

TEST(X11UsableArea, ShorterMonitorBesideATallerOneIsNotCutByItsBottomDock) {
    // The root is 1080 high; the right monitor ends at 768, so a strut at the root's bottom edge along
    // the left monitor's columns cannot reach it.
    const Size root{2944, 1080};
    const Rect tall(0, 0, 1920, 1080), short_(1920, 0, 1024, 768);
    EXPECT_EQ(usableArea(short_, {bottomStrut(40, 0, 2943)}, root), short_);
    // This monitor ends at the root's bottom edge, so it loses all 40 rows: 1080 - 40 = 1040.
    EXPECT_EQ(usableArea(tall, {bottomStrut(40, 0, 2943)}, root), Rect(0, 0, 1920, 1040));
}

// An EDID of 128 bytes: manufacturer and product, a numeric serial, and optionally a serial text.
std::vector<std::uint8_t> edid(std::uint32_t serial, const std::string& serialText = "") {
    // The bytes not set below stay zero, the block's fixed header and checksum among them; the
    // comparisons of panels across ports rely on monitorUUID reading the block all the same.
    std::vector<std::uint8_t> bytes(128, 0);
    bytes[8] = 0x10;
    bytes[9] = 0xAC; // manufacturer
    bytes[10] = 0x42;
    bytes[11] = 0xA0; // product
    // Lowest byte first: 1234 is 0x04D2, stored as D2 04 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(12 + i)] = static_cast<std::uint8_t>(serial >> (8 * i));
    bytes[17] = 30; // year
    if (!serialText.empty()) {
        // The descriptor starts at byte 72; its tag is at offset 3 and its text at offset 5. With
        // no text given, the tag stays zero and the block has no serial text.
        bytes[72 + 3] = 0xFF;
        std::string text = serialText + "\n";
        // The field is exactly 13 bytes: "CN0ABC123" takes nine, the newline one and spaces the
        // other three. A longer text would be cut here, so the copy stays inside the descriptor.
        text.resize(13, ' ');
        std::copy(text.begin(), text.end(), bytes.begin() + 72 + 5);
    }
    return bytes;
}

TEST(X11MonitorUUID, TellsPanelsOfOneModelApart) {
    // The id, the primary flag and the bounds are the same in each call, so two results can differ
    // only through the port or the EDID.
    const auto uuid = [](const std::string& port, std::vector<std::uint8_t> bytes) {
        return monitorUUID(X11Monitor{1, port, false, Rect(), std::move(bytes)});
    };
    EXPECT_EQ(uuid("DP-1", edid(1234)), uuid("HDMI-1", edid(1234))) << "a numbered panel on any port";
    EXPECT_NE(uuid("DP-1", edid(1234)), uuid("DP-1", edid(1235)));
    EXPECT_EQ(uuid("DP-1", edid(0, "CN0ABC123")), uuid("HDMI-1", edid(0, "CN0ABC123")))
        << "a serial text follows the panel";
    EXPECT_NE(uuid("DP-1", edid(0, "CN0ABC123")), uuid("DP-2", edid(0, "CN0ABC124")));
    // A numeric serial of 0 counts as none, so two such panels differ only by their port, and the
    // same port gives the same identifier again.
    EXPECT_NE(uuid("DP-1", edid(0)), uuid("DP-2", edid(0))) << "without any serial, the port";
    EXPECT_EQ(uuid("DP-1", edid(0)), uuid("DP-1", edid(0)));
    EXPECT_NE(uuid("DP-1", {}), uuid("DP-2", {})) << "no EDID: the name";
}

TEST(X11KeyCodes, TranslatesStoredCodesAndModifiers) {
    struct Case {
        std::uint32_t keyCode;
        std::optional<X11Keysym> keysym;
    };
    // A letter's or digit's keysym is its character code. A code without a translation must give
    // no value, not a keysym of 0.
    const std::vector<Case> cases = {
        {0x00, 'a'},
        {0x23, 'p'},
        {0x1D, '0'},
        {0x24, 0xFF0D /* Return */},
        {0x7B, 0xFF51 /* Left */},
        {0x7E, 0xFF52 /* Up */},
        {0x7A, 0xFFBE /* F1 */},
        {0x4C, 0xFF8D /* keypad Enter */},
        {0x37, std::nullopt /* command key itself */},
        {0xFFFF, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keysymForKeyCode(c.keyCode), c.keysym) << std::hex << c.keyCode;

    // In order, the bits for option and command, then one that must appear in none of the masks
    // expected below. Control (0x04) and shift (0x01) are fixed by the X protocol and so are not
    // passed in.
    const X11ModifierBits bits{0x08, 0x40, 0x10};
    EXPECT_EQ(modifierMaskFor(0, bits), 0);
    EXPECT_EQ(modifierMaskFor(0x1000 | 0x800, bits), 0x04 | 0x08); // control + option
    EXPECT_EQ(modifierMaskFor(0x100 | 0x200, bits), 0x40 | 0x01);  // command + shift
    // Bits the server binds elsewhere are followed, not assumed.
    EXPECT_EQ(modifierMaskFor(0x800 | 0x100, X11ModifierBits{0x20, 0x80, 0x10}), 0x20 | 0x80);
}

// Held keys repeat as release/press pairs at one instant; a new press, or another key, is not a repeat.
TEST(X11KeyRepeat, OnlyAPressAtTheInstantOfItsKeysReleaseRepeats) {
    X11KeyRepeat repeat;
    EXPECT_FALSE(repeat.isRepeat(38, 1000));
    // Only a release arms the check: the press at 1000 had none before it. After this one, key 38
    // at 1500 is a repeat, while one millisecond later, or key 39 at the same instant, is a press
    // of its own.
    repeat.released(38, 1500);
    EXPECT_TRUE(repeat.isRepeat(38, 1500));
    EXPECT_FALSE(repeat.isRepeat(38, 1501));
    EXPECT_FALSE(repeat.isRepeat(39, 1500));
}

TEST(X11Text, TitlesComeOutValidAndTheSameOnEveryRead) {
    const std::string fffd = "\xEF\xBF\xBD";
    // `cut` says that the read stopped at its limit, so an incomplete character at the end is the
    // reader's doing and is dropped, not replaced.
    struct Case {
        const char* name;
        std::string bytes;
        bool cut;
        std::string expected;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\xFF"
    // followed directly by "b" would be one escape. The counts differ by the kind of error: the
    // start of a possible character (E2 82) gives one replacement, while bytes that can never form
    // one (C0 AF, ED A0 80) give one each.
    const std::vector<Case> cases = {
        {"valid text is kept", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", false,
         "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a byte that starts nothing",
         "a\xFF"
         "b",
         false, "a" + fffd + "b"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         false, "a" + fffd + "b"},
        {"an overlong slash", "\xC0\xAF", false, fffd + fffd},
        {"a surrogate", "\xED\xA0\x80", false, fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
        {"a truncated sequence is one replacement",
         "a\xE2\x82"
         "b",
         false, "a" + fffd + "b"},
        {"cut by the read limit inside a character", "ab\xE2\x82", true, "ab"},
        {"cut after a whole character", "ab\xC3\xA9", true, "ab\xC3\xA9"},
        {"an incomplete end that was not cut", "ab\xE2\x82", false, "ab" + fffd},
        {"an invalid byte at a cut end", "ab\xFF", true, "ab" + fffd},
    };
    for (const Case& c : cases) {
        const std::string once = validUTF8(c.bytes, c.cut);
        EXPECT_EQ(once, c.expected) << c.name;
        // The first result is whole, valid text, so a second pass without `cut` must change
        // nothing; otherwise one title could compare unequal to itself.
        EXPECT_EQ(validUTF8(once, false), once) << c.name << ": stable";
    }
}

TEST(X11Owner, AClaimedPidCountsOnlyFromThisHost) {
    // `fromServer` is the pid the server reports, `claimed` the one the client wrote about itself,
    // and `machine` the host name that the client gave with it.
    struct Case {
        const char* name;
        std::optional<std::uint32_t> fromServer;
        std::optional<std::uint32_t> claimed;
        std::optional<std::string> machine;
        std::optional<std::int32_t> expected;
    };
    // The explicit length of 5 keeps the trailing NUL in the string, which a plain literal would
    // lose. 0xFFFFFFFF is -1 as a signed number, so it is refused like pid 0, although the host
    // matches.
    const std::vector<Case> cases = {
        {"the server's answer wins", 42, 7, std::string("elsewhere"), 42},
        {"a local claim", std::nullopt, 7, std::string("here"), 7},
        {"a local claim with its NUL", std::nullopt, 7, std::string("here\0", 5), 7},
        {"a remote claim", std::nullopt, 7, std::string("elsewhere"), std::nullopt},
        {"a claim that names no host", std::nullopt, 7, std::nullopt, std::nullopt},
        {"pid 0", std::nullopt, 0, std::string("here"), std::nullopt},
        {"negative as a signed number", std::nullopt, 0xFFFFFFFF, std::string("here"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownerPID(c.fromServer, c.claimed, c.machine, "here"), c.expected) << c.name;
}

TEST(X11SizeHints, BoundTheOuterFrameAndKeepTheirSteps) {
    // Left, right, top and bottom: an outer frame is 1 + 1 = 2 wider and 20 + 5 = 25 higher than
    // the client's area.
    const FrameExtents extents{1, 1, 20, 5};
    struct Case {
        const char* name;
        X11SizeHints hints;
        std::optional<AXSizeConstraints> expected;
    };
    // The hints are minimum, maximum, step and base. The minimum 10 x 17 becomes 12 x 42; with no
    // minimum, the base 4 x 4 becomes 6 x 29. Steps are differences, so the extents are not added
    // to them. A bound with a zero or negative side is dropped whole, while a negative step is set
    // to 0 on its own axis only. If nothing is left, there are no constraints at all.
    const std::vector<Case> cases = {
        {"a terminal: base, minimum and steps",
         {Size{10, 17}, std::nullopt, Size{6, 13}, Size{4, 4}},
         AXSizeConstraints{Size{12, 42}, std::nullopt, Size{6, 13}}},
        {"the base stands in for a missing minimum",
         {std::nullopt, Size{500, 400}, std::nullopt, Size{4, 4}},
         AXSizeConstraints{Size{6, 29}, Size{502, 425}, Size{}}},
        {"a bound of nothing, steps below 0",
         {Size{0, 0}, Size{0, 300}, Size{-6, 13}, std::nullopt},
         AXSizeConstraints{std::nullopt, std::nullopt, Size{0, 13}}},
        {"no hints", {}, std::nullopt},
        {"negative sizes", {Size{-1, 20}, Size{-5, -5}, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameConstraints(c.hints, extents), c.expected) << c.name;
}

// MATE's manager withdraws resizing while it holds a window maximized, or tiled to a side (maximized
// vertically) or a corner (horizontally); placing releases that state, so only what outlasts it counts.
TEST(X11Resizing, JudgedFromWhatHoldsOnceTheMaximizedStateIsReleased) {
    const X11AllowedActions moveOnly{true, false};
    // Minimum and maximum are equal, which leaves no other size to take.
    const X11SizeHints fixed{Size{300, 200}, Size{300, 200}, std::nullopt, std::nullopt};
    auto window = [](std::optional<X11AllowedActions> actions, X11WindowState state, X11SizeHints hints) {
        X11WindowInfo info;
        info.allowedActions = actions;
        info.state = state;
        info.sizeHints = hints;
        return info;
    };
    X11WindowState maximized;
    maximized.maximizedVertically = maximized.maximizedHorizontally = true;
    X11WindowState sideTiled;
    sideTiled.maximizedVertically = true;
    X11WindowState cornerTiled;
    cornerTiled.maximizedHorizontally = true;
    // Full screen is not among the states that excuse a withdrawn resize, even when the window is
    // maximized as well.
    X11WindowState maximizedFullScreen = maximized;
    maximizedFullScreen.fullscreen = true;
    struct Case {
        const char* name;
        X11WindowInfo info;
        bool settable;
    };
    // A missing list of actions is no refusal. The size hints hold in every state, so a fixed size
    // stays fixed even where the maximized state would excuse the withdrawn action.
    const std::vector<Case> cases = {
        {"no allowed actions published", window(std::nullopt, {}, {}), true},
        {"resizing allowed", window(X11AllowedActions{true, true}, {}, {}), true},
        {"resizing withdrawn in the normal state", window(moveOnly, {}, {}), false},
        {"withdrawn while maximized", window(moveOnly, maximized, {}), true},
        {"withdrawn while tiled to a side", window(moveOnly, sideTiled, {}), true},
        {"withdrawn while tiled to a corner", window(moveOnly, cornerTiled, {}), true},
        {"withdrawn while maximized and full screen", window(moveOnly, maximizedFullScreen, {}), false},
        {"fixed size hints", window(X11AllowedActions{true, true}, {}, fixed), false},
        {"fixed size hints while maximized", window(moveOnly, maximized, fixed), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sizeSettable(resizeAbility(c.info)), c.settable) << c.name;
}

TEST(X11Hostile, ExtentsAndStrutsThatCannotBeRealAreIgnored) {
    const Size screen{1920, 1080};
    EXPECT_EQ(frameExtentsFrom({1, 1, 20, 5}, screen), (FrameExtents{1, 1, 20, 5}));
    // In turn: a value far beyond the screen (-1 if read as signed), one with only the top bit
    // set, a top extent one more than the screen's 1080 rows, and a list with two values instead
    // of four. Each list has at least two entries, which the failure message needs.
    for (const auto& bad : std::vector<std::vector<std::uint32_t>>{
             {0xFFFFFFFF, 1, 20, 5}, {1, 0x80000000, 20, 5}, {1, 1, 1081, 5}, {1, 1}})
        EXPECT_FALSE(frameExtentsFrom(bad, screen)) << bad[0] << " " << bad[1];

    const std::vector<std::uint32_t> none;
    // The twelve-value form: the bottom height is at index 3 and its column range in the last two
    // places, here 0 to 1919.
    auto partialBottom = [](std::uint32_t height) {
        return std::vector<std::uint32_t>{0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, 1919};
    };
    ASSERT_TRUE(strutFrom(partialBottom(40), none, screen));
    EXPECT_EQ(strutFrom(partialBottom(40), none, screen)->bottom, 40);
    EXPECT_FALSE(strutFrom(partialBottom(0xFFFFFFFF), none, screen));
    EXPECT_FALSE(strutFrom(partialBottom(1081), none, screen));
    // With the twelve-value list empty, the four-value one is judged, and by the same limits.
    EXPECT_FALSE(strutFrom(none, {0x80000000, 0, 0, 0}, screen));
    EXPECT_FALSE(strutFrom(partialBottom(0), none, screen)) << "reserves nothing";
}

} // namespace
} // namespace quillmar
