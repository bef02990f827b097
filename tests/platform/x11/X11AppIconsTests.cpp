// Application icons: the nearest of a window's own icons, else its desktop entry's.

#include "X11TestSession.hpp"

#include "platform/x11/X11AppIcons.hpp"
#include "platform/x11/X11RootState.hpp"

#include <unistd.h>

namespace quillmar {
namespace {

using namespace x11test;

// Icons of `sides` (square), each filled with its own side as the pixel value.
std::vector<std::uint32_t> iconProperty(std::initializer_list<std::uint32_t> sides) {
    // Each icon is its width, its height and then its pixels, one value each. A side of 16 takes 2
    // + 256 = 258 values; sides of 16, 32 and 48 together take 3590.
    std::vector<std::uint32_t> property;
    for (std::uint32_t side : sides) {
        property.push_back(side);
        property.push_back(side);
        // Opaque, with the side in the low bits, so the pixels themselves show which icon was
        // chosen.
        property.insert(property.end(), side * side, 0xFF000000 | side);
    }
    return property;
}

TEST(X11IconChoice, TheNearestSizeTheLargerOnATie) {
    const auto three = iconProperty({16, 32, 48});
    // 40 is 8 away from both 32 and 48 and gets 48; 24 is 8 away from both 16 and 32 and gets 32.
    // Sizes outside the range get the nearest end: 0 gives 16 and 256 gives 48.
    const struct {
        int asked;
        int side;
    } cases[] = {{30, 32}, {40, 48}, {24, 32}, {8, 16}, {256, 48}, {0, 16}};
    for (const auto& c : cases) {
        auto icon = nearestIcon(three, c.asked);
        ASSERT_TRUE(icon) << c.asked;
        EXPECT_EQ(icon->width, c.side) << c.asked;
        EXPECT_EQ(icon->height, c.side);
        EXPECT_EQ(icon->pixels, std::vector<std::uint32_t>(static_cast<std::size_t>(c.side * c.side),
                                                           0xFF000000 | static_cast<std::uint32_t>(c.side)));
    }

    // What follows a malformed icon is no icon; a list with none gives none.
    auto truncated = iconProperty({16});
    // A 64 by 64 icon needs 4096 pixels and only three follow. The good icon before it stays
    // usable.
    truncated.insert(truncated.end(), {64, 64, 1, 2, 3});
    EXPECT_EQ(nearestIcon(truncated, 64)->width, 16) << "a count of pixels past the end";
    auto huge = iconProperty({16});
    // In 32-bit arithmetic these sides multiply to 1, so a wrapped count would look like a tiny
    // icon.
    huge.insert(huge.end(), {0xFFFFFFFF, 0xFFFFFFFF});
    EXPECT_EQ(nearestIcon(huge, 64)->width, 16) << "a size whose pixels overflow";
    EXPECT_FALSE(nearestIcon({0, 5}, 16)) << "a zero width";
    // An empty list and a single value are both too short to hold a width and a height.
    EXPECT_FALSE(nearestIcon({}, 16));
    EXPECT_FALSE(nearestIcon({7}, 16));
}

// Stands in for the installed applications: it knows one window class and counts how often it is
// asked. The find and open calls do nothing and never call their completions.
class EntryIcons final : public InstalledApplications {
public:
    std::optional<InstalledApplication> applicationFor(std::string_view identifier) override {
        // Counted before the identifier is compared, so a lookup that finds nothing counts as
        // well.
        ++lookups;
        if (identifier != "Quillmar-Test")
            return std::nullopt;
        return InstalledApplication{
            "quillmar-test", "Test", {"test"}, "/a/quillmar-test.desktop", "quillmar-test-icon"};
    }
    void findApplication(std::string, LookupCompletion) override {}
    void openApplication(const InstalledApplication&, LaunchCompletion) override {}
    int lookups = 0;
};

// A window of the class "Quillmar-Test" that belongs to `owner`, mapped.
xcb_window_t transientWindow(X11Connection& x, xcb_window_t owner) {
    xcb_connection_t* c = x.xcb();
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), 300, 300, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Two strings, each ended by a null: the instance, then the class. sizeof includes the last
    // null, and the second string is the identifier that the installed applications know.
    const char wmClass[] = "quillmar-test\0Quillmar-Test";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &owner);
    xcb_map_window(c, w);
    x.flush();
    return w;
}

using X11Icons = PlatformTest;

TEST_F(X11Icons, AWindowsOwnIconElseItsDesktopEntrysElseNone) {
    X11AppIcons& icons = platform->icons();
    EntryIcons entries;
    icons.useInstalledApplications(&entries);
    const std::int32_t self = getpid();
    EXPECT_FALSE(icons.icon(self, 32)) << "a process without windows";

    // The manager gives windows without an icon one of its own, but not those that belong to another
    // window: the application's second window, in front, has none.
    const xcb_window_t main = client.create(window("Icon Test"));
    ASSERT_NE(main, XCB_NONE);
    const xcb_window_t w = transientWindow(client.connection(), main);
    // The window in front must be the one without an icon; otherwise the icon the manager gave the
    // main window could be the answer.
    ASSERT_TRUE(waitUntil([&] {
        auto stacking = frontToBack(*x);
        return !stacking.empty() && stacking.front() == w;
    }));
    platform->desktop().endPass();
    // The second round must be answered from memory, so both rounds together, and the question
    // asked before there were windows, cost one lookup.
    for (int i = 0; i < 2; ++i) {
        auto named = icons.icon(self, 32);
        ASSERT_TRUE(named);
        EXPECT_EQ(named->name, "quillmar-test-icon");
        // An entry's icon carries a name and no pixels; a window's own, below, carries pixels and
        // no name.
        EXPECT_TRUE(named->pixels.empty());
    }
    EXPECT_EQ(entries.lookups, 1) << "an entry's icon is remembered";

    const auto property = iconProperty({16, 32, 48});
    client.setProperty(w, "_NET_WM_ICON", "CARDINAL", 32, property.data(),
                       static_cast<std::uint32_t>(property.size()));
    platform->desktop().endPass();
    // Now the window's own icon wins over the remembered entry. 40 lies midway between 32 and 48,
    // so the larger is taken.
    auto own = icons.icon(self, 40);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width, 48);
    EXPECT_EQ(own->height, 48);
    EXPECT_EQ(own->pixels.size(), 48u * 48u);
    EXPECT_TRUE(own->name.empty());

    EXPECT_EQ(icons.genericIcon().name, "application-x-executable");
    EXPECT_FALSE(icons.icon(0x7FFFFFF0, 32)) << "no such process";
}

} // namespace
} // namespace quillmar
