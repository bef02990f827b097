/*
 * Checks which addresses are accepted for opening, and that the command for xdg-open carries the
 * address as a single argument.
 */
#include "platform/linux/XdgURLOpener.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(XdgURLOpener, OnlyWebAndFileAddressesAreHandedOn) {
    // The scheme counts in upper case too, while a bare path, an option or an empty string has
    // none. The last address starts well but is refused for its line break.
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://example.org/help", true},
        {"http://example.org", true},
        {"HTTPS://example.org", true},
        {"file:///home/user/settings.json", true},
        {"x-apple.systempreferences:com.apple.preference.security", false},
        {"javascript:alert(1)", false},
        {"/etc/passwd", false},
        {"--help", false},
        {"", false},
        {"https://example.org/\nfile:///etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgURLOpener::accepts(c.url), c.accepted) << c.url;
    // One argument, whatever the address holds: no shell ever splits it.
    EXPECT_EQ(XdgURLOpener::command("https://example.org/a b;rm -rf ~"),
              (std::vector<std::string>{"xdg-open", "https://example.org/a b;rm -rf ~"}));
}

} // namespace
} // namespace quillmar
